# Turns the DIALOGEX resources of a resource script into the dialog model's
# control tables (C++), at build time. The style and id names are left to the
# compiler, which knows them from the platform declarations and the resource
# ids. Any line this reader does not know fails the build.
#   cmake -DSCRIPT=settings_dialog.rc -DOUTPUT=dialog_templates.cpp -P dialog_templates.cmake
file(STRINGS ${SCRIPT} lines)
set(number "(-?[0-9]+)")
set(expression "([^,\"]+)")
set(sep " *, *")
set(control_pattern "^CONTROL +\"([^\"]*)\"${sep}([^\"]*)\"([A-Za-z]+)\"${sep}([^\"]*)$")
set(dialog_pattern "^([A-Za-z0-9_]+) +DIALOGEX +${number}${sep}${number}${sep}${number}${sep}${number}(${sep}${number})?$")

set(tables "")
set(dialogs "")
set(count 0)
set(line_number 0)
set(inside OFF)
foreach(raw IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${raw}" line)
  if(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "^#include ")
    continue()
  endif()
  if(NOT inside AND line MATCHES "${dialog_pattern}")
    set(dialog_id ${CMAKE_MATCH_1})
    set(dialog_width ${CMAKE_MATCH_4})
    set(dialog_height ${CMAKE_MATCH_5})
    set(controls "")
    set(control_count 0)
  elseif(NOT inside AND line MATCHES "^(STYLE|EXSTYLE|CAPTION|FONT) ")
  elseif(NOT inside AND line STREQUAL "BEGIN" AND DEFINED dialog_id)
    set(inside ON)
  elseif(inside AND line MATCHES "${control_pattern}")
    # text, id, class, style, x, y, width, height[, ex_style[, help id]]
    set(text "${CMAKE_MATCH_1}")
    set(class "${CMAKE_MATCH_3}")
    string(REPLACE "," ";" fields "${CMAKE_MATCH_4}")
    string(REGEX REPLACE "${sep}$" "" id "${CMAKE_MATCH_2}")
    list(LENGTH fields field_count)
    if(NOT id MATCHES "^[A-Za-z0-9_-]+$" OR field_count LESS 5 OR field_count GREATER 7)
      message(FATAL_ERROR "${SCRIPT}:${line_number}: cannot read this CONTROL statement:\n  ${line}")
    endif()
    list(APPEND fields 0)
    set(values "")
    foreach(index RANGE 5)
      list(GET fields ${index} field)
      string(STRIP "${field}" field)
      if(index GREATER_EQUAL 1 AND index LESS_EQUAL 4 AND NOT field MATCHES "^-?[0-9]+$")
        message(FATAL_ERROR "${SCRIPT}:${line_number}: \"${field}\" is no number:\n  ${line}")
      endif()
      list(APPEND values "${field}")
    endforeach()
    list(JOIN values ", " values)
    string(APPEND controls "    {\"${text}\", ${id}, \"${class}\", ${values}},\n")
    math(EXPR control_count "${control_count} + 1")
  elseif(inside AND line STREQUAL "END")
    set(inside OFF)
    string(APPEND tables "const ControlTemplate kControls${count}[] = {\n${controls}};\n")
    string(APPEND dialogs "    {${dialog_id}, ${dialog_width}, ${dialog_height}, kControls${count}, ${control_count}},\n")
    math(EXPR count "${count} + 1")
    unset(dialog_id)
  else()
    message(FATAL_ERROR "${SCRIPT}:${line_number}: cannot read this line of the resource script:\n  ${line}")
  endif()
endforeach()
if(inside OR count EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: no complete DIALOGEX resource")
endif()

get_filename_component(script_name ${SCRIPT} NAME)
file(WRITE ${OUTPUT} "// Generated from ${script_name} by dialog_templates.cmake; do not edit.
#include \"platform/emulated/dialog_model.h\"
#include \"show/resources/resource_ids.h\"

namespace emulated {

namespace {

${tables}
const DialogTemplate kDialogs[] = {
${dialogs}};

}  // namespace

const DialogTemplate* find_dialog_template(int id)
{
    for (const DialogTemplate& dialog : kDialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

}  // namespace emulated
")
