# Cross build for 32-bit ARM (armhf) with Debian's cross compiler, against a
# folder of unpacked armhf packages (tools/armhf.sh makes it). The folder comes
# through the environment, KR_ARMHF_SYSROOT: CMake reads this file again for
# every try_compile, where variables given with -D do not reach.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

if(NOT DEFINED ENV{KR_ARMHF_SYSROOT})
  message(FATAL_ERROR "KR_ARMHF_SYSROOT names no folder: run tools/armhf.sh")
endif()
set(KR_ARMHF_SYSROOT "$ENV{KR_ARMHF_SYSROOT}")
set(kr_multiarch arm-linux-gnueabihf)

# The cross compiler brings its own C library and libstdc++
# (/usr/arm-linux-gnueabihf); the folder adds the libraries the engine uses.
# -isystem keeps their headers after the compiler's own, so libstdc++'s
# #include_next of the C headers still finds the C library's.
set(kr_flags "-isystem ${KR_ARMHF_SYSROOT}/usr/include/${kr_multiarch} -isystem ${KR_ARMHF_SYSROOT}/usr/include")
set(CMAKE_C_FLAGS_INIT "${kr_flags}")
set(CMAKE_CXX_FLAGS_INIT "${kr_flags}")
set(kr_libdirs "${KR_ARMHF_SYSROOT}/usr/lib/${kr_multiarch}" "${KR_ARMHF_SYSROOT}/lib/${kr_multiarch}")
set(kr_link "")
foreach(dir IN LISTS kr_libdirs)
  string(APPEND kr_link " -L${dir} -Wl,-rpath-link,${dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kr_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kr_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${kr_link}")

set(CMAKE_FIND_ROOT_PATH "${KR_ARMHF_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the folder's .pc files, with their paths moved into it.
set(ENV{PKG_CONFIG_LIBDIR} "${KR_ARMHF_SYSROOT}/usr/lib/${kr_multiarch}/pkgconfig:${KR_ARMHF_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${KR_ARMHF_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# CTest runs the ARM programs under qemu (there is no binfmt_misc here): the
# C library from the cross compiler, the others from the folder, and
# OpenSSL's providers (the legacy one decrypts RC4) from the folder too.
find_program(KR_QEMU_ARM qemu-arm REQUIRED)
string(JOIN ":" kr_library_path ${kr_libdirs})
# Death tests fork without starting the program again: a child started
# again would be an ARM program started by the machine itself.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${KR_QEMU_ARM};-L;/usr/${kr_multiarch};-E;LD_LIBRARY_PATH=${kr_library_path}"
    "-E;OPENSSL_MODULES=${KR_ARMHF_SYSROOT}/usr/lib/${kr_multiarch}/ossl-modules;-E;GTEST_DEATH_TEST_STYLE=fast")
