#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Saves the file Name over its old content Old on a file system with every amount of free room
// from none to more than the new content takes, in steps of a page (a tmpfs has room in pages) or,
// under the file-size limit that stands in for it, of an odd number of bytes, so that the room
// ends at every offset of the writers' buffers. Save gets the path of Name and writes it.
//
// Every save must end one of two ways: the file holds the whole new content, the same as a save
// with all the room it wants, or the save raises the error of message row ErrorRow naming the
// file (by default EFileError's "could not be written"), and the file holds Old byte for byte.
// Content that carries the time it was made compares by Same instead of byte for byte. Nothing else may be left in the folder. Room for the whole new content must be
// enough, and less than it must not.
void ExpectWholeOrOldAtEveryRoom(const QString& Name, const QByteArray& Old,
                                 const std::function<void(const QString& File)>& Save, int ErrorRow = 200,
                                 const std::function<bool(const QByteArray&, const QByteArray&)>& Same = {});
