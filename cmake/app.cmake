# The Qt 6 desktop host: `zephalo-world-clock`, the widget that ships, and
# `zephalo-world-clock-test`, the same widget with the end-to-end tests' remote control of its page;
# both in the build root. Only the first is installed.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Quick WebEngineCore
             WebEngineWidgets WebChannel DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZWC_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb xcb-shape xcb-xfixes
                  xcb-sync)
# GSettings, for GNOME's custom keyboard shortcuts; Qt's event loop runs on GLib already.
pkg_check_modules(ZWC_GIO REQUIRED IMPORTED_TARGET gio-2.0)

qt_standard_project_setup()

# host/qt holds the desktop adapters, one folder per service (window, pulse, hotkey, tray with its
# StatusNotifierItem in tray/sni, instance, desktop, process, dbus), host/qt/web the page's view,
# scheme and channel; what a build attaches to the page lives apart, in host/qt/hooks.
set(ZWC_QT_FOLDERS window pulse hotkey tray tray/sni instance desktop process dbus web)
set(ZWC_QT_SOURCES)
foreach(folder ${ZWC_QT_FOLDERS})
  file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/qt/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/host/qt/${folder}/*.h)
  list(APPEND ZWC_QT_SOURCES ${folder_sources})
endforeach()

# Everything of the widget but its page hooks, shared by both executables; each takes its entry
# point, host/main.cpp, from here.
qt_add_library(zwc_host STATIC ${CMAKE_SOURCE_DIR}/host/main.cpp ${ZWC_QT_SOURCES})

# The tray icon is rendered from the logo at build time with the face bundle.
set_source_files_properties(${ZWC_TRAY_PNG} PROPERTIES QT_RESOURCE_ALIAS tray-32.png
                            GENERATED TRUE)
set_source_files_properties(${CMAKE_SOURCE_DIR}/host/qt/web/host-bridge.js PROPERTIES
                            QT_RESOURCE_ALIAS host-bridge.js)
# The window's icon: the logo at the sizes switchers and docks ask for, from the same renderings
# as the desktop icons.
set(ZWC_WINDOW_ICONS)
foreach(size 16 24 32 48 64 128)
  set(icon ${CMAKE_BINARY_DIR}/gen/icons/hicolor/${size}x${size}/apps/${ZWC_APP_ID}.png)
  set_source_files_properties(${icon} PROPERTIES QT_RESOURCE_ALIAS window-icon/${size}.png
                              GENERATED TRUE)
  list(APPEND ZWC_WINDOW_ICONS ${icon})
endforeach()
qt_add_resources(zwc_host zwc_host_resources
  PREFIX /zephalo
  FILES ${CMAKE_SOURCE_DIR}/host/qt/web/host-bridge.js ${ZWC_TRAY_PNG} ${ZWC_WINDOW_ICONS})

target_link_libraries(zwc_host PUBLIC
  zwc_core
  Qt6::Core Qt6::Gui Qt6::GuiPrivate Qt6::Widgets Qt6::Network Qt6::Quick
  Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel Qt6::DBus
  PkgConfig::ZWC_XCB
  PkgConfig::ZWC_GIO
  zwc_face_bundle)
add_dependencies(zwc_host zwc_icons)
target_compile_definitions(zwc_host PUBLIC QT_NO_KEYWORDS)

function(zwc_add_widget target hooks)
  qt_add_executable(${target} ${hooks})
  target_link_libraries(${target} PRIVATE zwc_host)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

zwc_add_widget(zephalo-world-clock ${CMAKE_SOURCE_DIR}/host/qt/hooks/no_page_hooks.cpp)
set_target_properties(zephalo-world-clock PROPERTIES OUTPUT_NAME ${ZWC_PACKAGE})
zwc_add_widget(zephalo-world-clock-test
  ${CMAKE_SOURCE_DIR}/host/qt/hooks/test_hooks.cpp ${CMAKE_SOURCE_DIR}/host/qt/hooks/test_hooks.h)

include(GNUInstallDirs)
install(TARGETS zephalo-world-clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
