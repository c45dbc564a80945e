// The passwords and tokens of the publishing settings, kept in the desktop's keyring (Secret
// Service, the Windows credential store) and never in the settings file. A desktop without a
// keyring keeps nothing: the caller is told why.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kelvaro::ui {

class SecretStore : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // done(error): empty when kept. An empty value removes what was kept.
    void write(const QString& key, const QString& value,
               std::function<void(const QString& error)> done);
    // done(value, error): an empty value when nothing is kept.
    void read(const QString& key, std::function<void(const QString&, const QString&)> done);
};

}  // namespace kelvaro::ui
