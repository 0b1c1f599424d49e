// SPDX-FileCopyrightText: 2026 Quibly developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

class Database;

//! SQLite in \a dataDir, with one image file per capture beside it.
std::unique_ptr<Database> openSqliteDatabase(const QString &dataDir, QString *error);
//! PostgreSQL at \a url (postgresql://user:password@host:port/name?host=/socket/dir).
std::unique_ptr<Database> openPostgresDatabase(const QString &url, QString *error);
