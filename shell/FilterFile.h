#pragma once

#include <QByteArray>
#include <QString>

#include "shell/FilterCriteria.h"

class TDataSetModel;

// Filter files (".flt") keep a filter of the data-set view as UTF-8 JSON. Conditions name their
// fields by name, so a filter saved over one table opens over any table that has those fields:
//
//   {
//     "format": "zentavio-filter",
//     "version": 1,
//     "root": {"group": "and", "items": [
//       {"field": "Ad", "operator": "contains", "value": "ə"},
//       {"group": "not-or", "items": [
//         {"field": "Bal", "operator": "less", "value": "50"},
//         {"field": "Sinif", "operator": "blank"}
//       ]}
//     ]}
//   }
//
// A group names how it joins its items ("and", "or", "not-and", "not-or") and lists them in
// order. A condition names its field, its operator ("equal", "not-equal", "less",
// "less-or-equal", "greater", "greater-or-equal", "like", "not-like", "blank", "not-blank",
// "contains", "not-contains", "begins-with", "ends-with") and, for every operator but "blank"
// and "not-blank", its value as the view shows values ("True", "2.5", "%ə%"). Saving and opening
// give back the same filter.

// The file type of filter files for the file dialogs, in the current language: the grid's
// "Filters (.flt)|.flt" made into a name filter that finds them ("Filters (*.flt)"). The grid's
// mask names the extension alone, which would offer no file at all.
QString FilterFileNameFilter();

// The filter as the file's bytes; conditions on columns the records do not have are left out.
QByteArray FilterToJson(const TFilterNode& Root, const TDataSetModel& Records);
// The filter of a file's bytes over the records' columns. Anything else than the format above
// (a field the records do not have included) raises the grid's "Can't build filter from source".
TFilterNode FilterFromJson(const QByteArray& Bytes, const TDataSetModel& Records);

// Writes the file atomically: on failure it raises a translated message naming the file, and an
// existing file keeps its content.
void SaveFilterFile(const QString& FileName, const TFilterNode& Root, const TDataSetModel& Records);
// Reads a filter file: a file that cannot be read raises a translated message naming it, one of
// another content the grid's "Can't build filter from source".
TFilterNode OpenFilterFile(const QString& FileName, const TDataSetModel& Records);
