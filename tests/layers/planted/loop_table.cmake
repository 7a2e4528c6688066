# The same two layers, with a loop: common uses app, which uses common.
set(ZEMT_LAYERS "common;app")
set(ZEMT_REACHES_common "common;app")
set(ZEMT_REACHES_app "app;common")
set(ZEMT_USES_common "app")
set(ZEMT_USES_app "common")
