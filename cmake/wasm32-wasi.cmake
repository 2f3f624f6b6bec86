# The web page's core: WebAssembly for WASI through Debian's clang 14 and its wasm32 runtimes
# (wasi-libc, libc++, libc++abi, compiler-rt), with no SDK. The module is a reactor: the page
# calls its _initialize first, which runs the static constructors, and then the exports it needs.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(MIRUKIWA_WASM_CXX NAMES clang++-14)
find_program(MIRUKIWA_WASM_CC NAMES clang-14)
find_program(MIRUKIWA_WASM_LD NAMES wasm-ld-14 wasm-ld)
if(NOT MIRUKIWA_WASM_CXX OR NOT MIRUKIWA_WASM_CC OR NOT MIRUKIWA_WASM_LD)
  message(FATAL_ERROR "clang 14 for wasm32 not found: scripts/setup.sh installs it")
endif()
set(CMAKE_C_COMPILER ${MIRUKIWA_WASM_CC})
set(CMAKE_CXX_COMPILER ${MIRUKIWA_WASM_CXX})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
# No exceptions and no run-time type information: the core throws nothing, and both would add
# their tables to the module.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
