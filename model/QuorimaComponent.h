#pragma once

#include <QString>
#include <memory>

#include "model/ModelTypes.h"

class TQuorima;
class TQuorimaComponent;
class TContainer;
class TPage;
class TProject;
class TValueWriter;
class TValueReader;

// Base of the model's objects: every one knows the application object and the component it
// belongs to.
class TQuorimaObject {
public:
    TQuorimaObject(TQuorima* Quorima, TQuorimaComponent* Owner) : fQuorima(Quorima), fOwner(Owner) {}
    virtual ~TQuorimaObject() = default;
    TQuorimaObject(const TQuorimaObject&) = delete;
    TQuorimaObject& operator=(const TQuorimaObject&) = delete;

    TQuorima* Quorima() const { return fQuorima; }
    TQuorimaComponent* Owner() const { return fOwner; }

protected:
    // Sets the application object's Changed mark.
    void MarkChanged() const;
    // The setter pattern of the model: a different value is stored and marks the project changed.
    template <typename T, typename V>
    void SetAndMarkChanged(T& Field, const V& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        MarkChanged();
    }

    TQuorima* fQuorima;
    TQuorimaComponent* fOwner;
};

// A named part of a project: its three type tags select its class in stored records, its name is
// unique within its container, and its link names it for scripts.
class TQuorimaComponent : public TQuorimaObject {
public:
    TQuorimaComponent(TQuorima* Quorima, TPage* Page, TContainer* Container,
                      TQuorimaComponentType ComponentType, TStyleType StyleType,
                      TVisualElementType VisualElementType);
    ~TQuorimaComponent() override;

    TQuorimaComponentType ComponentType() const { return fComponentType; }
    TStyleType StyleType() const { return fStyleType; }
    TVisualElementType VisualElementType() const { return fVisualElementType; }

    const QString& Name() const { return fName; }
    void SetName(const QString& Value);
    // Sets the name without the renaming rules and without marking a change (creation, records).
    void AssignName(const QString& Value) { StoreName(Value); }
    bool Expanded() const { return fExpanded; }
    void SetExpanded(bool Value) { fExpanded = Value; }
    bool Garbage() const { return fGarbage; }
    void SetGarbage(bool Value) { fGarbage = Value; }

    TContainer* Container() const { return fContainer; }
    TPage* Page() const { return fPage; }
    void SetPage(TPage* Page) { fPage = Page; }
    TContainer* MainContainer() const;
    // The open project of the application object, or nil.
    TProject* Project() const;

    QString Link() const;
    // The kind word that default names are made of ("Set" for a bubble set).
    QString GetDefaultName() const;

    // Takes the component out of its container's list; the caller owns it from then on.
    std::unique_ptr<TQuorimaComponent> RemoveSelfFromContainer();

    // A copy of this component, of its own class, appended to Target (elements and groups take
    // Target's page and layer).
    virtual TQuorimaComponent* CloneInto(TContainer* Target) const;
    // The component part: type, name (made unique in the target's container), Expanded, page.
    void CopyTo(TQuorimaComponent* Target) const;

    // The stored record of the component's class, header included. Versions differ only where a
    // class says so.
    virtual void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    virtual void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version);
    void WriteDataToStream_1_0(TValueWriter& Writer) const { WriteDataToStream(Writer, TFileVersion::v1_0); }
    void WriteDataToStream_2_0(TValueWriter& Writer) const { WriteDataToStream(Writer, TFileVersion::v2_0); }
    void ReadDataFromStream_1_0(bool ReadHeader, TValueReader& Reader) { ReadDataFromStream(ReadHeader, Reader, TFileVersion::v1_0); }
    void ReadDataFromStream_2_0(bool ReadHeader, TValueReader& Reader) { ReadDataFromStream(ReadHeader, Reader, TFileVersion::v2_0); }

protected:
    // This component's own step of a link: its name, or a root container's fixed root name.
    virtual QString LinkStep() const { return fName; }
    // Hooks of renaming, for pages: before the new name is set and after it.
    virtual void BeforeRename(const QString& /*NewName*/) {}
    virtual void AfterRename() {}

    void WriteHeader(TValueWriter& Writer) const;
    void ReadHeader(bool ReadTypeGroup, TValueReader& Reader);

private:
    friend class TContainer;

    // Every change of the name goes through here, so that the name index of the container whose
    // list holds the component stays in step with the names.
    void StoreName(const QString& Value);

    bool fGarbage = false;
    TQuorimaComponentType fComponentType;
    TStyleType fStyleType;
    TVisualElementType fVisualElementType;
    QString fName;
    bool fExpanded = true;
    TContainer* fContainer;
    TPage* fPage;
    // The component lies in fContainer's list (a new component knows its container before it is
    // appended).
    bool fListed = false;
};

// The three type tags that open every component record and select its class.
struct TComponentTags {
    TQuorimaComponentType ComponentType = ectComponent;
    TStyleType StyleType = stNone;
    TVisualElementType VisualElementType = veElement;
};
TComponentTags ReadTypeGroup(TValueReader& Reader);
