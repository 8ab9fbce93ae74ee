# Fuzz targets of the sound, theme, expression, parser-rule, SVG, picture and icon readers.
tw_fuzz_target(audio_file DEPS tw_audio)
tw_fuzz_target(sfz DEPS tw_audio)
tw_fuzz_target(theme_file DEPS tw_theme)
tw_fuzz_target(expression DEPS tw_values)
tw_fuzz_target(parser_rules DEPS tw_values)
tw_fuzz_target(svg DEPS tw_views)
tw_fuzz_target(bitmap DEPS tw_views)
tw_fuzz_target(icon_file DEPS tw_platform_gdiplus)
# Fuzz targets of the Ruby component's stored state: Marshal data and whole component records.
tw_fuzz_target(ruby_marshal DEPS tw_ruby tw_plugin_classes)
tw_fuzz_target(ruby_record DEPS tw_ruby tw_plugin_classes)
