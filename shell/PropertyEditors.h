#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class TActionButton;
class TActionsCategory;
class TCharSet;
class TImageStyle;
class TQuorima;

// What the object inspector offers for a property: bits 0 to 7 of one set.
enum TcxInspectorPropertyAttribute : uint8_t {
    ipaValueList, ipaSubProperties, ipaDialog, ipaMultiSelect, ipaAutoUpdate, ipaSortList, ipaReadOnly, ipaRevertable
};
using TcxInspectorPropertyAttributes = uint8_t;
constexpr TcxInspectorPropertyAttributes IpaBit(TcxInspectorPropertyAttribute Attribute)
{
    return TcxInspectorPropertyAttributes(1u << Attribute);
}
// References: a dialog button, a read-only text, the referenced object's own properties beneath.
constexpr TcxInspectorPropertyAttributes kReferenceAttributes =
    IpaBit(ipaSubProperties) | IpaBit(ipaDialog) | IpaBit(ipaMultiSelect) | IpaBit(ipaReadOnly);
// Colours: a dialog button and a read-only text.
constexpr TcxInspectorPropertyAttributes kColorAttributes = IpaBit(ipaDialog) | IpaBit(ipaReadOnly);

// One published property of an inspected object, as the inspector reaches it. Type selects the
// property editor. A property holds either an object (Object, for class types), a text
// (GetText/SetText) or an ordinal value (GetOrdinal/SetOrdinal; ValueNames for enumerations).
struct TPublishedProperty {
    TPublishedProperty(QString _Name, std::type_index _Type, void* _Object = nullptr)
        : Name(std::move(_Name)), Type(_Type), Object(_Object)
    {
    }

    QString Name;
    std::type_index Type;
    void* Object;
    std::function<QString()> GetText;
    std::function<void(const QString&)> SetText;
    std::function<int64_t()> GetOrdinal;
    std::function<void(int64_t)> SetOrdinal;
    QStringList ValueNames;
};

// The published properties of the objects the action editor inspects.
std::vector<TPublishedProperty> PublishedProperties(TActionsCategory& Category);
std::vector<TPublishedProperty> PublishedProperties(TActionButton& Button);

// The editor of one property in the inspector: what it shows, what it takes, and what its
// dialog button does. The base edits texts, enumerations (by value name) and integers.
class TcxPropertyEditor {
public:
    TcxPropertyEditor(TQuorima* Quorima, TPublishedProperty Property);
    virtual ~TcxPropertyEditor();

    const TPublishedProperty& Property() const { return fProperty; }
    virtual TcxInspectorPropertyAttributes GetAttributes() const { return 0; }
    virtual QString GetValue() const;
    // A text that does not fit the property changes nothing.
    virtual void SetValue(const QString& Value);
    // The dialog button.
    virtual void Edit() {}

    // The inspector's refresh after an edit that changed what it shows.
    std::function<void()> OnModified;

protected:
    // The undo list of the project's active page records the page as it is now (nothing without an
    // active page or its undo list).
    void PageUndoStep() const;
    void Modified() const;

    TQuorima* fQuorima;
    TPublishedProperty fProperty;
};

// Integer properties; texts are decimal or hexadecimal after "$" (or "0x").
class TcxIntegerProperty : public TcxPropertyEditor {
public:
    using TcxPropertyEditor::TcxPropertyEditor;
    void SetValue(const QString& Value) override;
};

// Object properties: the value shows what the object is; the text cannot be typed over.
class TcxClassProperty : public TcxPropertyEditor {
public:
    using TcxPropertyEditor::TcxPropertyEditor;
    TcxInspectorPropertyAttributes GetAttributes() const override { return kReferenceAttributes; }
    QString GetValue() const override;
    void SetValue(const QString&) override {}

protected:
    template <typename T>
    T* Held() const
    {
        return static_cast<T*>(fProperty.Object);
    }
};

// ARGB colours (Cardinal properties): "$" and eight upper-case hexadecimal digits; the dialog
// button opens the ARGB colour dialog.
class TGPColorProperty : public TcxIntegerProperty {
public:
    using TcxIntegerProperty::TcxIntegerProperty;
    TcxInspectorPropertyAttributes GetAttributes() const override { return kColorAttributes; }
    QString GetValue() const override;
    // The value is written back once, also when the dialog was cancelled.
    void Edit() override;
};

// Editors whose dialog button does nothing.
class TGPFontProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
};
class TGPStringStyleProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
};
class TLayerProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
};

// Loads a picture file into the image style.
class TImageStyleProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
    // True when the style took the chosen picture file. False, the style untouched, when the user
    // cancelled the file choice, or when the file is too large, cannot be read or holds no picture
    // (which the user is told).
    static bool EditImageStyle(TImageStyle& ImageStyle);
};

// The style and script references open their pickers; a confirmed change of target is a page
// undo step.
class TColorStyleBridgeProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};
class TFontStyleBridgeProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};
class TStringStyleBridgeProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};
// A picture reference of a page's element is a page edit; any other (an action button's) only
// refreshes the inspector.
class TImageStyleBridgeProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};
class TScriptBridgeProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};

// Action panels open the action editor; a confirmed edit marks the project changed.
class TActionsProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};

// Char sets open the char-set editor; a confirmed edit is a page undo step and marks the project
// changed.
class TCharSetProperty : public TcxClassProperty {
public:
    using TcxClassProperty::TcxClassProperty;
    void Edit() override;
};

// The editors by property type, for every inspector. The program's twelve are registered before
// the first editor is made; a later registration for a type replaces the earlier one.
using TPropertyEditorClass = std::function<std::unique_ptr<TcxPropertyEditor>(TQuorima*, const TPublishedProperty&)>;
void RegisterPropertyEditor(std::type_index PropertyType, TPropertyEditorClass EditorClass);
// The editor registered for the property's type, or the base editor of its kind.
std::unique_ptr<TcxPropertyEditor> NewPropertyEditor(TQuorima* Quorima, const TPublishedProperty& Property);
