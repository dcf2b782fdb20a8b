# What `cmake --install build --prefix <prefix>` puts under the prefix. The program finds it all
# relative to its executable (platform/foundation/ProgramFolders.h), wherever the prefix lies:
#   bin/yovena, bin/yv-demo-service                 the application and the demo service
#   lib/yovena/libyv-demo-service.so                the service's module, which the tour loads
#   lib/yovena/yv-page-helper                        the web view's page engine, which the app starts
#   share/yovena/resources/                         pictures, data files, the demo's resources
#   share/yovena/pictures/                          the pictures rendered at the device scale
#   share/applications/yovena.desktop               the desktop's launcher entry
#   share/icons/hicolor/{scalable,256x256}/apps/    the application's icon (SVG, PNG)
#   share/doc/yovena/                               the licences of what it ships from others
# The fonts come from the system's packages (fonts-wqy-microhei, fonts-dejavu-core), not from here.
install(TARGETS yovena yv-demo-service RUNTIME DESTINATION bin)
install(TARGETS yv-demo-service-module LIBRARY DESTINATION lib/yovena)
install(TARGETS yv-page-helper RUNTIME DESTINATION lib/yovena)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/yovena/resources)
install(DIRECTORY ${CMAKE_BINARY_DIR}/pictures/ DESTINATION share/yovena/pictures PATTERN rendered.stamp EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/icons/yovena-256.png DESTINATION share/icons/hicolor/256x256/apps
        RENAME yovena.png)
install(FILES ${PROJECT_SOURCE_DIR}/app/yovena.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icon120x120.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME yovena.svg)
# The outside drawings in the pictures (third_party/README.md says which set is used where) and
# JSON for Modern C++, compiled into both executables (its Debian package's copyright file).
install(FILES ${PROJECT_SOURCE_DIR}/third_party/README.md DESTINATION share/doc/yovena/third_party)
install(FILES ${PROJECT_SOURCE_DIR}/third_party/ionicons/LICENSE DESTINATION share/doc/yovena/third_party/ionicons)
install(FILES ${PROJECT_SOURCE_DIR}/third_party/openmoji/LICENSE.txt
        DESTINATION share/doc/yovena/third_party/openmoji)
install(FILES /usr/share/doc/nlohmann-json3-dev/copyright DESTINATION share/doc/yovena/nlohmann-json OPTIONAL)
