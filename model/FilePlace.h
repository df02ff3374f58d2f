#pragma once

#include <QString>

// Where the system reaches a file name, resolved as the kernel resolves it when a file is opened:
// a relative name from the program's folder, each symbolic link followed where it stands (its
// target read from the link's own folder), "." and ".." applied to the folder reached so far, not
// to the text. What does not exist yet is taken as written below the deepest folder that does.
// The one resolver of the program for names it changes: what is checked before a write and what
// the write then changes are the same place.
struct TFilePlace {
    QString Path;       // absolute, every link on the way resolved
    bool Exists = false; // Path names something that exists
    int Failure = 0;    // the system's reason the walk stopped short (ELOOP, or a link unreadable); 0 when it did not
};

// With FollowLast, a link at the end of the name is followed too, as opening the file follows it;
// without, the place is the link itself, as deleting or renaming it changes the link.
TFilePlace ReachFilePlace(const QString& Name, bool FollowLast);
