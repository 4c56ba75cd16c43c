# What `cmake --install <build> [--prefix P]` puts where:
#
#   P/bin/talwen                          the program
#   P/lib/talwen/talwen_plots.so          the picture module (found from bin/ as ../lib/talwen)
#   P/<python dir>/talwen/                the Python package with _core and its picture module
#   P/share/doc/talwen/                   the manual (README.md, docs/)
#   P/share/talwen/examples/              the example data set and script
#
# The Python dir is TALWEN_PYTHON_PACKAGE_DIR, relative to the prefix:
# lib/python3/dist-packages, where Debian's python3 looks for packages under
# /usr (the Debian package); for any other prefix Debian's python3 looks in
# lib/python3.X/dist-packages (/usr/local), and a scratch prefix is named by
# PYTHONPATH. `pip install .` installs the package on its own (pyproject.toml).
include(GNUInstallDirs)

install(TARGETS talwen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
if(TARGET talwen_plots_module)
  install(TARGETS talwen_plots_module LIBRARY DESTINATION lib/talwen COMPONENT program)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT program
        PATTERN figures EXCLUDE)
install(DIRECTORY examples/DAN DESTINATION ${CMAKE_INSTALL_DATADIR}/talwen/examples COMPONENT program)
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/talwen/examples/WYN COMPONENT program)
install(FILES examples/monte_carlo.py DESTINATION ${CMAKE_INSTALL_DATADIR}/talwen/examples COMPONENT program)
