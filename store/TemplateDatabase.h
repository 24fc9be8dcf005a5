#pragma once
// The template database: made from the SQL text compiled into the resources
// (":/data/notebase.sql", schema version 8 with memo row 0 and a welcome note).

#include <QString>

namespace TemplateDatabase {

// The SQL text of the template.
QString sql();

// Writes a new database at path from the template. The file appears complete
// or not at all (built beside it, then renamed); an existing file is never
// replaced. False on any failure.
bool create(const QString& path);

} // namespace TemplateDatabase
