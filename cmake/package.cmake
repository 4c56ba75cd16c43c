# The Debian packages (`cpack` in a build configured with prefix /usr;
# scripts/package.sh): talwen_<version>_amd64.deb with the program, its
# picture module, the manual and the example, and
# python3-talwen_<version>_amd64.deb with the Python package. The libraries
# they need at run time are found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talwen)
set(CPACK_PACKAGE_VENDOR "TALWEN")
set(CPACK_PACKAGE_CONTACT "TALWEN developers <talwen@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "static and dynamic characteristics of hydrodynamic journal bearings")
set(CPACK_PACKAGE_DESCRIPTION
    "Equilibrium, load capacity, power loss, oil flow, peak pressure, minimum film, stiffness and damping, stability and orbits of fixed-bore and tilting-pad journal bearings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME talwen)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
# The picture module pulls in PLplot's SVG driver and fonts, which are not
# linked but loaded by name.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libplplot-data")
if(TALWEN_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-talwen)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  execute_process(COMMAND ${TALWEN_PYTHON} -c "import sys; print(f'{sys.version_info[0]}.{sys.version_info[1]}')"
                  OUTPUT_VARIABLE python_x_y OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^3\\.([0-9]+)$" "\\1" python_minor "${python_x_y}")
  math(EXPR python_minor_next "${python_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "talwen (= ${PROJECT_VERSION}), python3 (>= ${python_x_y}), python3 (<< 3.${python_minor_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-matplotlib, python3-dask, python3-distributed")
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${TALWEN_PACKAGE_DIR})
include(CPack)
