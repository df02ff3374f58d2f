#pragma once

#include <QString>
#include <cstdint>

// The private clipboard formats of the model's copy and paste, one per kind of component. Each
// payload holds a small header and the components' records (version 1.0) in the value encoding
// of the project file, so copies travel between running instances.
enum TCF_QUORIMA_CLIPBOARD_FORMAT : uint8_t {
    cf_VISUAL_ELEMENTS_FORMAT, cf_PAGE_FORMAT, cf_LAYER_FORMAT, cf_TABLE_FORMAT, cf_SCRIPT_FORMAT,
    cf_COLOR_STYLE_FORMAT, cf_FONT_STYLE_FORMAT, cf_STRING_STYLE_FORMAT, cf_IMAGE_STYLE_FORMAT
};

// The name a format goes by on the clipboard ("CF_QUORIMA_PAGE_FORMAT" ...); empty for a value
// beyond the table.
QString ClipboardFormatName(TCF_QUORIMA_CLIPBOARD_FORMAT Format);
