#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/ModelTypes.h"
#include "model/QuorimaComponent.h"

class TColorStyle;
class TContainer;
class TFontStyle;
class TImageStyle;
class TLayer;
class TProject;
class TScript;
class TStringStyle;

// The stored members of the model's classes as the member tests see them. For each class the
// support keeps, side by side, a fill that sets every member to a value other than the one a new
// object has, and the list of its members read through the public getters: each under its path
// ("Items[0].CharSet.FilledCells"), with its value as text and the ways it travels. Comparing two
// objects through these lists names every member that one way lost.

// How a member travels: stored in records (from a file version on) and copied by CopyTo.
struct TTravel {
    bool Stored = true;
    bool Copied = true;
    TFileVersion Since = TFileVersion::v1_0;
};
// Kept with the file, not given to copies (a script's cursor position).
inline constexpr TTravel kStoredOnly{true, false};
// Given to copies, never stored (the selection of pages and groups).
inline constexpr TTravel kCopiedOnly{false, true};
inline constexpr TTravel kSince2_0{true, true, TFileVersion::v2_0};

struct TMemberValue {
    QString Path;
    QString Value;
    TTravel Travel;
    // The number of parts a list holds (children, fields...), whose members follow.
    bool Count = false;
};
using TMemberValues = std::vector<TMemberValue>;

// The ways an object is carried, by the members each is meant to carry.
enum class TWay {
    Copy,       // CopyTo and every clone (undo snapshots too): the copied members
    File_1_0,   // a record of that version written and read back (the clipboard's is 1.0)
    File_2_0,
    RecordCopy, // a copy made through a record (the project's): what is stored and copied
};
const char* WayName(TWay Way);

// The members of a component and of everything it holds (children, fields, buttons...).
TMemberValues StoredMembers(const TQuorimaComponent& Component);
// The members that Way should have carried from Expected to Actual and did not, each as
// "path: 'expected' became 'actual'".
QStringList LostMembers(const TMemberValues& Expected, const TMemberValues& Actual, TWay Way);
// The members of Filled that hold the value they hold in Default (counts of parts aside).
QStringList UnchangedMembers(const TMemberValues& Filled, const TMemberValues& Default);

// What filled members refer to: components of the open project's root containers, as many of
// each kind as one class has references of that kind, so that two references swapped show.
struct TFillTargets {
    TLayer* Layer;
    std::vector<TColorStyle*> Colors;
    TFontStyle* Font;
    TStringStyle* Layout;
    TImageStyle* Picture;
    std::vector<TScript*> Scripts;
};
TFillTargets AddFillTargets(TProject& Project);

// The root container that components of the kind Tags name live in; ctElements for groups and
// elements, which live in pages.
TContainerType RootTypeFor(const TComponentTags& Tags);

// A new component of the kind Tags name in Host, with every stored member set: pages and groups
// hold filled elements of every kind, tables filled fields and buttons.
TQuorimaComponent* NewFilledComponent(TContainer& Host, const TComponentTags& Tags, const TFillTargets& Targets);
// Gives Fresh, a new component of Filled's kind, new parts where Filled holds parts (children,
// fields, categories and buttons; a project's buttons only), so that the members of those parts
// are compared with a new one's too.
void AddNewParts(TQuorimaComponent& Fresh, const TQuorimaComponent& Filled);
// The project's own members, its default styles and layer, the root containers' own members, its
// buttons and result script, and one filled component of every kind in the root containers.
void FillProject(TProject& Project, const TFillTargets& Targets);
