#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <mutex>
#include <optional>

namespace quorvel::server {

enum class db_engine { sqlite, postgresql };

struct db_config_t {
    db_engine engine = db_engine::sqlite;
    QString sqlite_path; // the database file for SQLite
    QUrl postgres_url;   // postgresql://user:password@host:port/database
};

// Parses "sqlite" or a postgresql:// URL; the SQLite file lives in data_dir.
std::optional<db_config_t> parse_db_option(const QString& value, const QString& data_dir,
                                           QString* error);

// One storage layer over SQLite and PostgreSQL. Every thread gets its own
// connection; schema statements are written once with a few engine words
// filled in.
class storage {
public:
    explicit storage(db_config_t config);
    ~storage();
    storage(const storage&) = delete;
    storage& operator=(const storage&) = delete;

    // Opens the calling thread's connection and creates missing tables.
    bool open(QString* error);
    db_engine engine() const { return config_.engine; }

    // The calling thread's connection, opened on first use.
    QSqlDatabase connection();

    // SQLite allows one writer; serialise writers in this process so they do
    // not fail on a busy database.
    std::unique_lock<std::mutex> write_lock();

private:
    bool migrate(QSqlDatabase& db, QString* error);
    bool store_chunks_uncompressed(QSqlDatabase& db, QString* error);
    QString connection_name() const;

    db_config_t config_;
    QString instance_tag_;
    std::mutex write_mutex_;
};

// A transaction on the calling thread's connection. Queries report failure as
// an empty optional and mark the transaction failed; nothing is committed
// unless commit() is called on a transaction without failures.
class transaction {
public:
    transaction(storage& store, bool writes);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    std::optional<QSqlQuery> run(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid variant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // INSERT ... RETURNING id: the new id as text, empty on failure.
    QString insert(const QString& sql, const QVariantList& binds = {});

    // Counts committed writes of every server process sharing the store.
    qint64 generation();

    // For a write no cached reply or session can depend on (a new token):
    // its commit leaves the generation, so a login does not empty the caches
    // every other reader is served from. Removing or changing anything still
    // moves it.
    void keep_generation() { bumps_generation_ = false; }

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    bool commit();

private:
    storage& store_;
    QSqlDatabase db_;
    std::unique_lock<std::mutex> lock_;
    bool writes_ = false;
    bool bumps_generation_ = true;
    bool open_ = false;
    bool ok_ = true;
    QString error_;
};

} // namespace quorvel::server
