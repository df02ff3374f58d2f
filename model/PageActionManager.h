#pragma once

#include <memory>
#include <vector>

#include "model/QuorimaComponent.h"

class TLayer;
class TStyle;

// The undo history of one page: whole copies of the page (in no container), oldest first, at most
// the application object's MaxUndoActionsCount of them. Undo and redo replace the live page in the
// pages root by a fresh copy of an older or newer snapshot, at the live page's place.
class TPageActionManager : public TQuorimaObject {
public:
    explicit TPageActionManager(TQuorima* Quorima);
    ~TPageActionManager() override;

    // The snapshot that matches the live page; -1 while there is none.
    int CurrentIndex() const { return fCurrentIndex; }
    int Count() const { return int(fClones.size()); }
    const TPage* Snapshot(int Index) const;

    void Clear();
    // Records Page's current state as the newest snapshot: what could be redone is dropped, and
    // the oldest snapshots go once the list is as deep as the setting allows. Taking a snapshot
    // does not mark the project changed.
    void Add(const TPage* Page);
    // Records a copy of the page made elsewhere (in no container) as the newest snapshot.
    void Append(std::unique_ptr<TPage> Snapshot);
    // Replace the live Page by a copy of the previous or next snapshot and return the page now
    // standing in its place: the new copy (Page itself is freed), Page when there is nothing to
    // undo or redo or Page does not lie in a pages root, nil when the step failed halfway. The
    // project's active page follows the replacement; a bound structure tree is rebuilt.
    TPage* Undo(TPage* Page);
    TPage* Redo(TPage* Page);

    // A deleted layer or style leaves no reference behind in any snapshot.
    void DestroyLayerRefrences(const TLayer* Layer, bool IncludeSelf);
    void DestroyStyleRefrences(const TStyle* Style);

private:
    TPage* Restore(TPage* Page, int Index);

    std::vector<std::unique_ptr<TPage>> fClones;
    int fCurrentIndex = -1;
};
