#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace vitrel {

// The one way every store reads and writes its file.
//
// Writes are whole and atomic (QSaveFile): on failure the previous file stays.
// A file that exists but cannot be used is moved aside, in the same folder, as
// "<name>.unreadable-<yyyyMMddTHHmmssZ>" (then "-2", "-3" ...) before anything
// may write that name again; if that rename fails, writes to the name are refused.
class StoreFile {
public:
    explicit StoreFile(QString path, qint64 maxBytes = qint64(1) << 30);

    const QString& path() const { return m_path; }
    QString fileName() const;

    enum class ReadState { Missing, Ok, Unreadable };
    struct Read {
        ReadState state = ReadState::Missing;
        QByteArray bytes;
        QString error; // set when Unreadable
    };

    // Reads the file. A missing file is no error. An I/O failure or an
    // oversized file moves it aside and reports Unreadable with the owner's text.
    Read read();

    // The owner found the bytes unusable (not JSON, failed decoding): move the
    // file aside. Returns the error text for the owner to show.
    QString setAside();

    // Atomic whole-file write. Refused while an unreadable file could not be moved.
    Result<void> write(const QByteArray& bytes);

    // Deletes the file; a missing file is no error.
    Result<void> remove();

    // The name the unreadable file was moved to ("" when none).
    const QString& setAsidePath() const { return m_setAsidePath; }
    bool blocked() const { return m_blocked; }

private:
    QString m_path;
    qint64 m_maxBytes;
    QString m_setAsidePath;
    bool m_blocked = false;
};

} // namespace vitrel
