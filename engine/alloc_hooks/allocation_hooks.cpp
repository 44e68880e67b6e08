// Counts every heap call of the process at the malloc level: the whole malloc family is replaced
// here and forwards to glibc's own allocator, so operator new, Bullet's aligned allocator and
// every C library are counted alike; operator new is also counted on its own. Under
// AddressSanitizer, which owns malloc and operator new itself, the sanitizer's allocation hooks
// count instead. Thread creation is wrapped too, so that threads the GL driver starts are
// known as the driver's (AllocationCounter::DriverCount).
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/allocation_counter.h"

namespace {

// What a thread started by the driver runs: it is marked as the driver's before its own code.
struct DriverThreadStart {
  void* (*start)(void*);
  void* argument;
};

void* StartDriverThread(void* raw) {
  const DriverThreadStart launch = *static_cast<DriverThreadStart*>(raw);
  std::free(raw);
  engine::AllocationCounter::MarkDriverThread();
  return launch.start(launch.argument);
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The next definition in the lookup order: glibc's, or the sanitizer's interceptor before it.
CreateThread NextCreateThread() {
  static const auto next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
  const CreateThread next = NextCreateThread();
  if (next == nullptr) return EAGAIN;
  if (!engine::AllocationCounter::CreatesDriverThreads()) {
    return next(thread, attributes, start, argument);
  }
  auto* launch = static_cast<DriverThreadStart*>(std::malloc(sizeof(DriverThreadStart)));
  if (launch == nullptr) return EAGAIN;
  *launch = DriverThreadStart{start, argument};
  const int result = next(thread, attributes, &StartDriverThread, launch);
  if (result != 0) std::free(launch);
  return result;
}

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime's hook registration (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace {

void OnMalloc(const volatile void* /*memory*/, std::size_t /*size*/) {
  engine::AllocationCounter::Increment();
}
void OnFree(const volatile void* memory) {
  if (memory != nullptr) engine::AllocationCounter::IncrementFrees();
}

const bool g_marked = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree),
                       engine::AllocationCounter::MarkInstalled(), true);

}  // namespace

#else

#include <new>

// glibc's allocator under its own names; the replacements below forward to them. glibc routes
// its internal calls (strdup, fopen, ...) through the replaced names, so they are counted too.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* memory);
}

namespace {

void* CountedNew(std::size_t size) {
  engine::AllocationCounter::IncrementNew();
  if (size == 0) size = 1;
  if (void* memory = std::malloc(size)) return memory;
  throw std::bad_alloc();
}

void* CountedNewAligned(std::size_t size, std::align_val_t alignment) {
  engine::AllocationCounter::IncrementNew();
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
  throw std::bad_alloc();
}

bool IsPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

const bool g_marked = (engine::AllocationCounter::MarkInstalled(), true);

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
  // realloc(p, 0) frees p; every other call may allocate.
  if (memory != nullptr && size == 0) {
    engine::AllocationCounter::IncrementFrees();
  } else {
    engine::AllocationCounter::Increment();
  }
  return __libc_realloc(memory, size);
}

void* reallocarray(void* memory, std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(memory, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  if (!IsPowerOfTwo(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* memory = __libc_memalign(alignment, size);
  if (memory == nullptr) return ENOMEM;
  *out = memory;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
  engine::AllocationCounter::Increment();
  return __libc_pvalloc(size);
}

void free(void* memory) noexcept {
  if (memory == nullptr) return;
  engine::AllocationCounter::IncrementFrees();
  __libc_free(memory);
}


}  // extern "C"

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  return CountedNewAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return CountedNewAligned(size, align);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
