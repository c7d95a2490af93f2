# Settings baked into the build. At run time an environment variable HX_<PLUGIN>_<SETTING>
# overrides each (platform/settings.h), which is how tests point a plug-in at a local site.
#
#   hx_setting(TARGET PLUGIN SETTING DEFAULT DOCSTRING)
#   defines HX_DEFAULT_<PLUGIN>_<SETTING> as a UTF-16 literal for TARGET.
function(hx_setting target plugin setting default doc)
  string(TOUPPER "HX_${plugin}_${setting}" var)
  set(${var} "${default}" CACHE STRING "${doc}")
  target_compile_definitions(${target} PRIVATE "HX_DEFAULT_${plugin}_${setting}=u\"${${var}}\"")
endfunction()
