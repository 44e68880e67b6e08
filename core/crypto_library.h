// OpenSSL's libcrypto, loaded at the first digest rather than with the executable: its
// relocations and tables cost more than a megabyte of resident memory and a millisecond of
// start-up for a run that never takes a digest.
#pragma once

#include <openssl/evp.h>

#include <string>

namespace Corvantis::Core {

// The libcrypto entry points the digests call, resolved from the shared library. The types are
// OpenSSL's own declarations.
struct CryptoLibrary {
  decltype(&::EVP_Digest) Digest;
  decltype(&::EVP_md5) Md5;
  decltype(&::EVP_sha256) Sha256;

  /// The library, loaded on the first call and kept for the process; nullptr with the reason in
  /// `error` when it cannot be loaded or lacks an entry point. Thread-safe.
  static const CryptoLibrary* Get(std::string& error);
};

}  // namespace Corvantis::Core
