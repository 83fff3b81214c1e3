#pragma once

#include <QString>

// Posted with WM_AUTH_REQUIRED when a server asks for a user name and password and no
// login was waiting for it: the log-in prompt names the server.
struct TAuthRequest {
    QString realm; // at most kMaxText characters
    QString host; // at most kMaxText characters
    int port = 0;

    static constexpr int kMaxText = 260;
};
