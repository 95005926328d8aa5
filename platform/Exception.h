#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of the errors the program raises for the user to see: it carries
// the message text alone. An error that reaches the event loop is shown in the
// standard error box and the program goes on.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message)
        : m_message(message), m_what(message.toUtf8())
    {
    }

    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A text that was to be read as a number and is not one.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
