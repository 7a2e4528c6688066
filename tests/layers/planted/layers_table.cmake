# Two layers: app uses common, common uses nothing.
set(ZEMT_LAYERS "common;app")
set(ZEMT_REACHES_common "common")
set(ZEMT_REACHES_app "app;common")
set(ZEMT_USES_common "")
set(ZEMT_USES_app "common")
