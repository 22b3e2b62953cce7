#pragma once
// Start-up chores of the local stack: the signing secret and API keys in the data folder, client.json for
// the app, and the schema (platform SQL, the stack's own SQL, then the project's migrations).

#include "database.h"
#include "server_context.h"

#include <QString>

namespace veloria::server {

// Creates DIR/jwt_secret (0600, random) on first start, then fills jwtSecret, anonKey and serviceKey and
// writes DIR/service_role_key (0600). Throws std::runtime_error when the folder is unusable.
void loadKeys(ServerConfig &config);

// Writes DIR/client.json: {"url", "anon_key", "bible_url"}.
void writeClientJson(const ServerConfig &config);

// Applies sqlDir/platform.sql, the other sqlDir/*.sql in name order, then every file of migrationsDir named
// NNNN_name.sql not yet recorded in supabase_migrations.schema_migrations, each in one transaction.
// Missing folders and empty files are fine. Throws DbError naming the file that failed.
void applySchema(Database &db, const QString &sqlDir, const QString &migrationsDir);

} // namespace veloria::server
