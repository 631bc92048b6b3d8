#pragma once
// Exceptions of the pattern, symbol, raster-symbol and picture libraries.

#include <QString>
#include <stdexcept>

// An error with a message for the user (the text is shown as it is).
class ELibraryError : public std::runtime_error {
public:
    explicit ELibraryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Ends the current operation after its message has already been shown: no
// handler reports it again.
class ESilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// The message of any exception a library operation can raise.
QString ExceptionMessage(const std::exception& e);
