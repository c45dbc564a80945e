#include "publish/url_without_secrets.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kelvaro {

namespace {

constexpr std::string_view hidden = "\u2026";
constexpr std::array<std::string_view, 3> secretParameters = {"p", "password", "token"};

bool namesASecret(std::string_view name) {
    return std::any_of(secretParameters.begin(), secretParameters.end(), [&](auto secret) {
        return std::equal(name.begin(), name.end(), secret.begin(), secret.end(),
                          [](char a, char b) { return std::tolower(a) == b; });
    });
}

// The text before the query: its login goes, and the scheme before it stays. Without "://"
// before the "@", all that comes before it goes, a mistyped scheme with the rest.
std::string withoutLogin(std::string_view head) {
    const std::size_t at = head.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(head);
    }
    const std::size_t scheme = head.find("://");
    const std::size_t from = scheme != std::string_view::npos && scheme < at ? scheme + 3 : 0;
    return std::string(head.substr(0, from)).append(hidden).append(head.substr(at));
}

std::string withoutSecretValues(std::string_view query) {
    std::string shown;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && namesASecret(pair.substr(0, equals))) {
            shown.append(pair.substr(0, equals + 1)).append(hidden);
        } else {
            shown.append(pair);
        }
        if (end < query.size()) {
            shown += '&';
        }
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return shown;
}

}  // namespace

std::string urlWithoutSecrets(std::string_view url) {
    const std::size_t question = std::min(url.find_first_of("?#"), url.size());
    std::string shown = withoutLogin(url.substr(0, question));
    if (question == url.size()) {
        return shown;
    }
    // What follows is read as parameters, a fragment's too: no secret goes there either.
    return shown + url[question] + withoutSecretValues(url.substr(question + 1));
}

}  // namespace kelvaro
