# Collects the app's QML module from many folders. A folder calls
#   veloria_add_feature(<name> SOURCES <c++ files> QML <qml files> [SINGLETONS <qml files>]
#                       [RESOURCES <files>] [LIBS <targets>])
# with paths relative to itself. Nothing is built until veloria_build_app() makes the one module "Veloria"
# (static library veloria_app) out of everything collected, so a new feature only adds its own folder.

set(VELORIA_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/.. CACHE INTERNAL "")
get_filename_component(VELORIA_APP_DIR ${VELORIA_APP_DIR} ABSOLUTE)
set_property(GLOBAL PROPERTY VELORIA_APP_SOURCES "")
set_property(GLOBAL PROPERTY VELORIA_APP_QML "")
set_property(GLOBAL PROPERTY VELORIA_APP_SINGLETONS "")
set_property(GLOBAL PROPERTY VELORIA_APP_RESOURCES "")
set_property(GLOBAL PROPERTY VELORIA_APP_LIBS "")
set_property(GLOBAL PROPERTY VELORIA_APP_FEATURES "")

function(veloria_add_feature name)
  cmake_parse_arguments(arg "" "" "SOURCES;QML;SINGLETONS;RESOURCES;LIBS" ${ARGN})
  foreach(kind SOURCES QML SINGLETONS RESOURCES)
    set(files)
    foreach(file ${arg_${kind}})
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH file ${VELORIA_APP_DIR} ${file})
      list(APPEND files ${file})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY VELORIA_APP_${kind} ${files})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELORIA_APP_LIBS ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELORIA_APP_FEATURES ${name})
endfunction()

# Called once, at the end of app/CMakeLists.txt.
function(veloria_build_app)
  get_property(sources GLOBAL PROPERTY VELORIA_APP_SOURCES)
  get_property(qml GLOBAL PROPERTY VELORIA_APP_QML)
  get_property(singletons GLOBAL PROPERTY VELORIA_APP_SINGLETONS)
  get_property(resources GLOBAL PROPERTY VELORIA_APP_RESOURCES)
  get_property(libs GLOBAL PROPERTY VELORIA_APP_LIBS)

  set_source_files_properties(${singletons} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

  # Page names the Navigator knows: every QML file's type name and its path inside the module.
  set(page_entries "")
  foreach(file ${qml} ${singletons})
    get_filename_component(type ${file} NAME_WE)
    string(APPEND page_entries "    {QStringLiteral(\"${type}\"), QStringLiteral(\"${file}\")},\n")
  endforeach()
  configure_file(${VELORIA_APP_DIR}/core/navigation/page_registry.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/generated/page_registry.cpp @ONLY)

  # Fonts come from the npm packages scripts/setup installs: the Latin subset, weights 400-700, upright and
  # italic (theme/fonts.cpp maps weights to the families these files register).
  set(font_files)
  foreach(package cormorant plus-jakarta-sans)
    file(GLOB found ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/${package}/files/${package}-latin-[4567]00-*.woff)
    list(APPEND font_files ${found})
  endforeach()
  if(NOT font_files)
    message(WARNING "Font packages missing (run scripts/setup): the app falls back to the system font")
  endif()
  set(font_aliases)
  foreach(font ${font_files})
    get_filename_component(name ${font} NAME)
    set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS fonts/${name})
  endforeach()

  qt_add_library(veloria_app STATIC)
  qt_add_qml_module(veloria_app
    URI Veloria
    VERSION 1.0
    SOURCES ${sources} ${CMAKE_CURRENT_BINARY_DIR}/generated/page_registry.cpp
    QML_FILES ${qml} ${singletons}
    RESOURCES ${resources}
    OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/Veloria
    NO_PLUGIN_OPTIONAL
  )
  qt_add_resources(veloria_app veloria_fonts PREFIX / FILES ${font_files})
  target_include_directories(veloria_app PUBLIC ${VELORIA_APP_DIR})
  # The generated type registrations include each QML_ELEMENT header by its bare name.
  set(source_dirs)
  foreach(file ${sources})
    get_filename_component(dir ${VELORIA_APP_DIR}/${file} DIRECTORY)
    list(APPEND source_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES source_dirs)
  target_include_directories(veloria_app PRIVATE ${source_dirs})
  target_link_libraries(veloria_app PUBLIC veloria_core ${libs} Qt6::Gui Qt6::Qml Qt6::Quick
                                           Qt6::QuickControls2 Qt6::Svg QCoro6::Core QCoro6::Qml)
  foreach(optional veloria_backend veloria_services)
    if(TARGET ${optional})
      target_link_libraries(veloria_app PUBLIC ${optional})
    endif()
  endforeach()

  qt_add_executable(veloria ${VELORIA_APP_DIR}/main.cpp)
  target_link_libraries(veloria PRIVATE veloria_app veloria_appplugin)
  set_target_properties(veloria PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
