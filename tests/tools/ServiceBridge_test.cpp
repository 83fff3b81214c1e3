/*
 * Checks which messages sent by a web page lead to an address to open, which addresses belong to
 * the service, and how the service's own page addresses are built. Each test first puts a service
 * root into the environment through a ScopedEnv that lives until the test ends. The functions
 * under test take their idea of the service from that root, so it has to be set before they are
 * called.
 */
#include "tools/ServiceBridge.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceBridge, OnlyTheServiceSiteOpensWebAddresses)
{
    ScopedEnv root("QUORVANE_SERVICE_ROOT", "http://service.test:8080/");
    const QUrl service("http://service.test:8080/home/index.php?s=/Courier/index/category/0");
    // Near misses surround the two accepted rows. Host case and the path of the origin play no
    // part, but another scheme, port or longer host name gives an empty address. The prefix must
    // open the message in capitals, and an http address without a host is refused as well.
    const struct {
        const char* origin;
        const char* message;
        const char* address; // empty: not a bridge message
    } cases[] = {
        { "http://service.test:8080/x", "VESTRA:http://example.com/a?b=1#c", "http://example.com/a?b=1#c" },
        { "http://SERVICE.test:8080/", "VESTRA:https://example.com/", "https://example.com/" },
        { "http://service.test:8080/", "vestra:http://example.com/", "" },
        { "http://service.test:8080/", " VESTRA:http://example.com/", "" },
        { "http://service.test:8080/", "VESTRA:", "" },
        { "http://service.test:8080/", "VESTRA:javascript:alert(1)", "" },
        { "http://service.test:8080/", "VESTRA:file:///etc/passwd", "" },
        { "http://service.test:8080/", "VESTRA:about:blank", "" },
        { "http://service.test:8080/", "VESTRA:http://", "" },
        { "http://service.test:8080/", "hello", "" },
        { "http://other.test:8080/", "VESTRA:http://example.com/", "" },
        { "http://service.test:8081/", "VESTRA:http://example.com/", "" },
        { "https://service.test:8080/", "VESTRA:http://example.com/", "" },
        { "http://service.test.evil:8080/", "VESTRA:http://example.com/", "" },
        { "", "VESTRA:http://example.com/", "" },
        { "data:text/html,x", "VESTRA:http://example.com/", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BridgeAddress(QUrl(c.origin), QString::fromUtf8(c.message)), QString::fromUtf8(c.address)) << c.origin << " " << c.message;
    EXPECT_TRUE(IsServiceOrigin(service));
}

TEST(ServiceBridge, DefaultPortsCompareEqual)
{
    // The root names no port and so stands for 80, the http default: an explicit :80 matches it,
    // :8080 does not.
    ScopedEnv root("QUORVANE_SERVICE_ROOT", "http://service.test/");
    EXPECT_TRUE(IsServiceOrigin(QUrl("http://service.test:80/a")));
    EXPECT_FALSE(IsServiceOrigin(QUrl("http://service.test:8080/a")));
}

TEST(ServiceBridge, PageAddresses)
{
    // This root has no trailing slash, so the page functions must supply the one before home.
    ScopedEnv root("QUORVANE_SERVICE_ROOT", "http://service.test");
    EXPECT_EQ(CourierPageUrl(2), "http://service.test/home/index.php?s=/Courier/index/category/2");
    EXPECT_EQ(NetBankPageUrl(), "http://service.test/home/index.php?s=/NetBank/index");
    EXPECT_EQ(SoftwarePageUrl(), "http://service.test/home/index.php?s=/Software/index");
    EXPECT_EQ(SoftwareSubmitUrl(), "http://service.test/home/index.php?s=/Software/Submit");
}

} // namespace
