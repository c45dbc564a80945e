/*
 * Writes, removes and reads single secrets through QtKeychain jobs, which work asynchronously and
 * answer through the done callback. The store is both the parent of each job and the context of
 * its connection, so no callback comes once the store is destroyed. Finding no entry is not an
 * error, neither in a removal nor in a read.
 */
#include "secret_store.h"

#include <qt6keychain/keychain.h>

namespace kelvaro::ui {

namespace {

// Entries are filed under this name together with their key; after a change, secrets kept earlier
// would not be found.
constexpr const char* service = "Kelvaro Tool";

}  // namespace

void SecretStore::write(const QString& key, const QString& value,
                        std::function<void(const QString& error)> done) {
    QKeychain::Job* job = nullptr;
    if (value.isEmpty()) {
        auto* remove = new QKeychain::DeletePasswordJob(service, this);
        remove->setKey(key);
        job = remove;
    } else {
        auto* keep = new QKeychain::WritePasswordJob(service, this);
        keep->setKey(key);
        keep->setTextData(value);
        job = keep;
    }
    job->setInsecureFallback(false);  // a secret is never written in the clear
    // The value is captured just to tell a removal from a write.
    connect(job, &QKeychain::Job::finished, this, [done, value](QKeychain::Job* finished) {
        const bool nothingToRemove =
            value.isEmpty() && finished->error() == QKeychain::EntryNotFound;
        done(finished->error() == QKeychain::NoError || nothingToRemove ? QString()
                                                                        : finished->errorString());
    });
    job->start();
}

void SecretStore::read(const QString& key,
                       std::function<void(const QString&, const QString&)> done) {
    auto* job = new QKeychain::ReadPasswordJob(service, this);
    job->setKey(key);
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (finished->error() == QKeychain::NoError) {
            done(read->textData(), {});
        } else {
            done({}, finished->error() == QKeychain::EntryNotFound ? QString()
                                                                   : finished->errorString());
        }
    });
    job->start();
}

}  // namespace kelvaro::ui
