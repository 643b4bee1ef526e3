# The application bundle the build assembles, the Linux stand-in for
# Quorvel.app. The app starts from it, the helper's units name it, and the
# tests find it under the build folder:
#
#   <build>/Quorvel.app/Contents/Info.plist
#   <build>/Quorvel.app/Contents/MacOS/                 executables (Quorvel, QuorvelHelper, …)
#   <build>/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.plist
#   <build>/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.service
#   <build>/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.socket
#   <build>/Quorvel.app/Contents/Resources/uninstall_quorvel.sh
#   <build>/Quorvel.app/Contents/Resources/Prozess-Handbuch-de.html, -en.html
#   <build>/Quorvel.app/Contents/Resources/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover
#
# A program joins the bundle with quorvel_bundle_executable(<target>).

set(QUORVEL_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Quorvel.app)
set(QUORVEL_BUNDLE_MACOS_DIR ${QUORVEL_BUNDLE_DIR}/Contents/MacOS)
set(_daemons ${QUORVEL_BUNDLE_DIR}/Contents/Library/LaunchDaemons)
set(_helper_src ${CMAKE_SOURCE_DIR}/resources/helper)

add_custom_target(quorvel_bundle ALL)

# Builds `target` straight into Contents/MacOS, so every run (the app's, the
# units', the tests') uses the one file in the bundle.
function(quorvel_bundle_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_BUNDLE_MACOS_DIR})
  add_dependencies(quorvel_bundle ${target})
endfunction()

# The remover is a bundle of its own inside the app's resources, copied out
# of it when the app removes itself.
set(QUORVEL_BUNDLE_RESOURCES_DIR ${QUORVEL_BUNDLE_DIR}/Contents/Resources)
set(_remover_bundle "${QUORVEL_BUNDLE_RESOURCES_DIR}/Quorvel Entfernen.app")
function(quorvel_bundle_remover target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${_remover_bundle}/Contents/MacOS")
  add_dependencies(quorvel_bundle ${target})
endfunction()

# A path as one quoted word of a systemd command line: the quotes keep spaces,
# "%%" and "$$" keep systemd from expanding specifiers and variables.
function(_quorvel_systemd_word out path)
  string(REPLACE "\\" "\\\\" _p "${path}")
  string(REPLACE "\"" "\\\"" _p "${_p}")
  string(REPLACE "%" "%%" _p "${_p}")
  string(REPLACE "$" "$$" _p "${_p}")
  set(${out} "\"${_p}\"" PARENT_SCOPE)
endfunction()

_quorvel_systemd_word(QUORVEL_HELPER_EXEC_WORD "${QUORVEL_BUNDLE_MACOS_DIR}/QuorvelHelper")
_quorvel_systemd_word(QUORVEL_CLIENT_EXEC_WORD "${QUORVEL_BUNDLE_MACOS_DIR}/Quorvel")

# The app's own update feed and the Ed25519 public key that signs its
# updates; empty means the build checks for no updates of itself.
set(QUORVEL_UPDATE_FEED "" CACHE STRING "https address of Quorvel's own appcast feed")
set(QUORVEL_UPDATE_KEY "" CACHE STRING "Base64 Ed25519 public key of Quorvel's updates")
function(_quorvel_xml_text out text)
  string(REPLACE "&" "&amp;" _t "${text}")
  string(REPLACE "<" "&lt;" _t "${_t}")
  string(REPLACE ">" "&gt;" _t "${_t}")
  set(${out} "${_t}" PARENT_SCOPE)
endfunction()
_quorvel_xml_text(QUORVEL_UPDATE_FEED_URL "${QUORVEL_UPDATE_FEED}")
_quorvel_xml_text(QUORVEL_UPDATE_PUBLIC_KEY "${QUORVEL_UPDATE_KEY}")
configure_file(${CMAKE_SOURCE_DIR}/resources/Info.plist.in ${QUORVEL_BUNDLE_DIR}/Contents/Info.plist @ONLY)
configure_file(${_helper_src}/com.pelkam.Quorvel.Helper.plist ${_daemons}/com.pelkam.Quorvel.Helper.plist COPYONLY)
configure_file(${_helper_src}/com.pelkam.Quorvel.Helper.service.in ${_daemons}/com.pelkam.Quorvel.Helper.service @ONLY)
configure_file(${_helper_src}/com.pelkam.Quorvel.Helper.socket ${_daemons}/com.pelkam.Quorvel.Helper.socket COPYONLY)
file(MAKE_DIRECTORY ${QUORVEL_BUNDLE_MACOS_DIR})

configure_file(${CMAKE_SOURCE_DIR}/resources/uninstall_quorvel.sh ${QUORVEL_BUNDLE_RESOURCES_DIR}/uninstall_quorvel.sh COPYONLY)
foreach(_lang de en)
  configure_file(${CMAKE_SOURCE_DIR}/resources/Prozess-Handbuch-${_lang}.html
                 ${QUORVEL_BUNDLE_RESOURCES_DIR}/Prozess-Handbuch-${_lang}.html COPYONLY)
endforeach()
file(CONFIGURE OUTPUT "${_remover_bundle}/Contents/Info.plist" @ONLY CONTENT [[<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.pelkam.Quorvel.Remover</string>
	<key>CFBundleName</key>
	<string>Quorvel Entfernen</string>
	<key>CFBundleExecutable</key>
	<string>QuorvelRemover</string>
	<key>CFBundlePackageType</key>
	<string>APPL</string>
	<key>CFBundleShortVersionString</key>
	<string>@PROJECT_VERSION@</string>
</dict>
</plist>
]])
