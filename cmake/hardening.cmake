# Debian's hardening flags, as dpkg-buildflags gives them to Debian's own
# packages: fortified functions, stack protector, format checks, read-only
# relocations bound at start-up. Debian's compiler makes position-independent
# programs by default, which dpkg-buildflags counts on for PIE; CMake's own
# switch would build the static libraries as shared-library code instead.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(debian_build_flags name out)
  # Run from the source root: the flags map its path out of debug info.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

debian_build_flags(CPPFLAGS hardening_cppflags)
debian_build_flags(CXXFLAGS hardening_cxxflags)
debian_build_flags(LDFLAGS hardening_ldflags)
add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
add_link_options(${hardening_ldflags})
