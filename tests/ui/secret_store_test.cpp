// The publishing secrets in Windows' Credential Manager, as the window keeps them: a token
// written is read back as it was, letters outside ASCII included; an empty one removes it, and
// removing what is not there is no failure.
#include <QtTest>

#include "secret_store.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

struct Read {
    QString value;
    QString error;
};

QString written(SecretStore& store, const QString& key, const QString& value) {
    std::optional<QString> outcome;
    store.write(key, value, [&outcome](const QString& error) { outcome = error; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), test::eventTimeoutMs); }();
    return outcome.value_or("no answer");
}

Read readBack(SecretStore& store, const QString& key) {
    std::optional<Read> outcome;
    store.read(key, [&outcome](const QString& value, const QString& error) {
        outcome = Read{value, error};
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), test::eventTimeoutMs); }();
    return outcome.value_or(Read{{}, "no answer"});
}

}  // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT
  private slots:
    void aSecretIsKeptUntilAnEmptyOneRemovesIt() {
        SecretStore store;
        const QString key = "influx-token-test";
        const QString token = "Jeton·été·Ω·測定-0123456789";
        QCOMPARE(written(store, key, token), QString());
        const Read kept = readBack(store, key);
        QCOMPARE(kept.error, QString());
        QCOMPARE(kept.value, token);

        QCOMPARE(written(store, key, QString()), QString());
        const Read removed = readBack(store, key);
        QCOMPARE(removed.error, QString());
        QCOMPARE(removed.value, QString());
        QCOMPARE(written(store, key, QString()), QString());  // nothing left to remove
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::SecretStoreTest>(argc, argv);
}
#include "secret_store_test.moc"
