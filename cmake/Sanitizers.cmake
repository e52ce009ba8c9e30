# One sanitizer family per build tree: ASan and UBSan together, or TSan alone.
if(VANTREL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VANTREL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VANTREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VANTREL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Coverage instrumentation for every library a libFuzzer target links.
if(VANTREL_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
