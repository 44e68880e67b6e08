/* The image and Vorbis decoders built into the image and Ogg fuzz targets from the same headers
 * as the shared library the game uses, so that they carry the fuzzer's coverage and
 * AddressSanitizer's checks: the executable's copies are the ones its calls reach. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_vorbis.h>
