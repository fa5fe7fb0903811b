# Run by `cmake --install`: writes the desktop entry of the program folder
# just installed, so that the desktop's menu starts this copy from its own
# folder. Each folder gets an entry of its own (named after a hash of the
# path), so copies installed side by side keep separate entries.
#   LODRIN_PROGRAM_FOLDER  the installed program folder (set by the caller)
# The entries go to $LODRIN_DESKTOP_DIR when set; else root's to
# /usr/local/share/applications, a user's to $XDG_DATA_HOME/applications
# (~/.local/share/applications).

set(folder "${LODRIN_PROGRAM_FOLDER}")
if(DEFINED ENV{LODRIN_DESKTOP_DIR})
  set(menu_dir "$ENV{LODRIN_DESKTOP_DIR}")
elseif("$ENV{USER}" STREQUAL "root" OR "$ENV{HOME}" STREQUAL "/root")
  set(menu_dir "/usr/local/share/applications")
elseif(DEFINED ENV{XDG_DATA_HOME})
  set(menu_dir "$ENV{XDG_DATA_HOME}/applications")
else()
  set(menu_dir "$ENV{HOME}/.local/share/applications")
endif()

# Exec takes a quoted path with ", `, $ and \ escaped; the other keys take
# the plain path with \ escaped.
string(REPLACE "\\" "\\\\" plain "${folder}")
set(quoted "${folder}")
foreach(ch "\\" "\"" "`" "$")
  string(REPLACE "${ch}" "\\${ch}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" quoted "${quoted}")
get_filename_component(folder_name "${folder}" NAME)
string(MD5 hash "${folder}")
string(SUBSTRING "${hash}" 0 12 hash)

set(entry "[Desktop Entry]
Type=Application
Version=1.0
Name=Lodrin (${folder_name})
GenericName=Szálláshely-nyilvántartás
Comment=Szálláshelyek és foglalások nyilvántartása: ${plain}
Exec=\"${quoted}/Lodrin\"
Path=${plain}
Icon=${plain}/lodrin.svg
Terminal=false
Categories=Office;
")
file(WRITE "$ENV{DESTDIR}${folder}/Lodrin.desktop" "${entry}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${menu_dir}")
file(WRITE "$ENV{DESTDIR}${menu_dir}/lodrin-${hash}.desktop" "${entry}")
message(STATUS "Desktop entry: $ENV{DESTDIR}${menu_dir}/lodrin-${hash}.desktop")
