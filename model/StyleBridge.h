#pragma once

#include <memory>

#include "model/Bridge.h"

class TFontStyle;
class TImageStyle;

// A reference to a font style of the project; made with or without the project's default font.
class TFontStyleBridge : public TComponentBridge {
public:
    TFontStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool HasDefault);

    TFontStyle* FontStyle() const { return fFontStyle; }
    void SetFontStyle(TFontStyle* Value) { fFontStyle = Value; }

    void WriteDataToStream(TValueWriter& Writer) const;
    // A link that names no font style keeps the current target.
    void ReadDataFromStream(TValueReader& Reader);

private:
    TFontStyle* fFontStyle = nullptr;
};

// A reference to an image style of the project, made pointing at the project's default image.
// IsPageBridge marks a reference whose changes belong to a page's undo history.
class TImageStyleBridge : public TComponentBridge {
public:
    TImageStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool _IsPageBridge);

    bool IsPageBridge() const { return fIsPageBridge; }
    TImageStyle* ImageStyle() const { return fImageStyle; }
    void SetImageStyle(TImageStyle* Value) { fImageStyle = Value; }

    void WriteDataToStream(TValueWriter& Writer) const;
    // A link that names no image style keeps the current target.
    void ReadDataFromStream(TValueReader& Reader);

private:
    bool fIsPageBridge;
    TImageStyle* fImageStyle = nullptr;
};
