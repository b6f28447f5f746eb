#pragma once

#include "common/Clock.h"
#include "common/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSaveFile;

namespace vitrel {

// The one way every store reads and writes its file.
//
// Writes are whole and atomic (QSaveFile): every byte is flushed and synced
// before the rename, and on any failure the previous file stays as it was.
// A file that exists but cannot be used is moved aside, in the same folder, as
// "<name>.unreadable-<yyyyMMddTHHmmssZ>" (then "-2", "-3" ...) before anything
// may write that name again; if that rename fails, writes to the name are
// refused for the rest of the process, whichever StoreFile writes it, until the
// file is moved aside or deleted.
//
// Failures carry a fixed sentence for the person; the system's own reason
// (errorString()) is kept beside it in detail().
class StoreFile {
public:
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;

    // `clock` stamps the name an unreadable file is moved to: the caller's
    // clock, so the stamp is the one the rest of the app and its tests see.
    StoreFile(QString path, Clock clock, qint64 maxBytes = defaultMaxBytes);

    const QString& path() const { return m_path; }
    QString fileName() const;

    enum class ReadState { Missing, Ok, Unreadable };
    struct Read {
        ReadState state = ReadState::Missing;
        QByteArray bytes;
        QString error;  // set when Unreadable
        QString detail; // the system's reason, when it gave one
    };

    // Reads the file. A missing file is no error. An I/O failure or an
    // oversized file moves it aside and reports Unreadable with the owner's text.
    Read read();

    // The owner found the bytes unusable (not JSON, failed decoding): move the
    // file aside. Returns the error text for the owner to show.
    QString setAside();

    // The bytes written to a temporary file beside the path, not yet in place.
    // Several files are staged first and committed after, so a failure to
    // write any of them leaves every one as it was.
    class Staged {
    public:
        Staged(Staged&&) noexcept;
        Staged& operator=(Staged&&) noexcept;
        ~Staged(); // an uncommitted write is discarded
        // Puts the bytes in place (an atomic rename).
        [[nodiscard]] Result<void> commit();

    private:
        friend class StoreFile;
        Staged(std::unique_ptr<QSaveFile> file, QString name);
        std::unique_ptr<QSaveFile> m_file;
        QString m_name;
    };
    [[nodiscard]] Result<Staged> stage(const QByteArray& bytes);
    // Commits every staged write in order. Each old file is kept as
    // "<name>.previous" until all are in place; when one fails, those already
    // committed are put back, so the files are all old or all new.
    // `failedAt`, when given, receives the index of the write that failed.
    [[nodiscard]] static Result<void> commitAll(std::vector<Staged>& staged, std::size_t* failedAt = nullptr);

    // For tests: asked before each staged write is renamed into place; false
    // makes that rename fail as the file system would. Empty: none.
    static void setRenameFaultForTests(std::function<bool(const QString& path)> fails);

    // Atomic whole-file write. Refused while an unreadable file could not be moved.
    [[nodiscard]] Result<void> write(const QByteArray& bytes);

    // Deletes the file; a missing file is no error.
    [[nodiscard]] Result<void> remove();

    // The name the unreadable file was moved to ("" when none).
    const QString& setAsidePath() const { return m_setAsidePath; }
    // False for a path with no folder (a store made without a data folder):
    // such a file reads as missing and is never written.
    bool hasFolder() const;
    // True while an unreadable file at this path could not be moved aside.
    bool blocked() const;
    // The system's reason for the last failure of this object ("" when none).
    const QString& detail() const { return m_detail; }

private:
    Result<void> fail(const QString& sentence, const QString& detail);

    QString m_path;
    qint64 m_maxBytes;
    Clock m_clock;
    QString m_setAsidePath;
    QString m_detail;
};

} // namespace vitrel
