// Registrations with the services are settings: environment, then the
// services.ini file of the data home, then empty (hosts: their defaults).

#include "TempHome.h"

#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// Checks how service settings are looked up in a temporary data home, with environment variables
// and the ini file changed by the tests themselves. The getters are asked again after each change
// within one process, so an answer held over from an earlier call would fail. The second test adds
// the cleanup of a file with an encoded value, and a write made after it.
TEST(ServiceConfig, EmptyByDefaultThenFileThenEnvironment)
{
    TempHome home;
    // A variable already set in the shell that runs the tests would win over both the file and the
    // defaults.
    qunsetenv("VQ_GOOGLE_CLIENT_ID");
    qunsetenv("VQ_EVERNOTE_CONSUMER_KEY");
    qunsetenv("VQ_EVERNOTE_CHINA_HOST");
    EXPECT_TRUE(ServiceConfig::googleClientId().isEmpty());
    EXPECT_TRUE(ServiceConfig::googleClientSecret().isEmpty());
    EXPECT_TRUE(ServiceConfig::evernoteConsumerKey().isEmpty());
    EXPECT_TRUE(ServiceConfig::evernoteConsumerSecret().isEmpty());
    EXPECT_EQ(ServiceConfig::evernoteHost(), "www.evernote.com");
    EXPECT_EQ(ServiceConfig::evernoteChinaHost(), "app.yinxiang.com");

    ASSERT_TRUE(QDir().mkpath(DataHome::preferences()));
    QFile f(ServiceConfig::configFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[google]\nclient_id=file-id\n[evernote]\nconsumer_key=file-key\nchina_host=cn.example\n");
    f.close();
    EXPECT_EQ(ServiceConfig::googleClientId(), "file-id");
    EXPECT_EQ(ServiceConfig::evernoteConsumerKey(), "file-key");
    EXPECT_EQ(ServiceConfig::evernoteChinaHost(), "cn.example");

    qputenv("VQ_GOOGLE_CLIENT_ID", "env-id");
    EXPECT_EQ(ServiceConfig::googleClientId(), "env-id");
    qunsetenv("VQ_GOOGLE_CLIENT_ID");
}

// A services.ini with a value Qt would decode with QDataStream: the value is
// dropped before Qt opens the file, the rest still reads, the original is kept.
TEST(ServiceConfig, EncodedValuesNeverReachQt)
{
    TempHome home;
    qunsetenv("VQ_GOOGLE_CLIENT_ID");
    qunsetenv("VQ_SMTP_HOST");
    ASSERT_TRUE(QDir().mkpath(DataHome::preferences()));
    // Lone carriage returns are the only line breaks here, so code splitting at \n alone would see
    // one long line. The doubled backslashes put the escapes into the file as text, not as bytes.
    const QByteArray original = "[google]\rclient_id=file-id\rclient_secret=@Variant(\\0\\0\\0\\x9g)2)\r"
                                "[smtp]\rhost=mail.example\r";
    {
        QFile f(ServiceConfig::configFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    EXPECT_EQ(ServiceConfig::googleClientId(), "file-id");
    EXPECT_TRUE(ServiceConfig::googleClientSecret().isEmpty());
    EXPECT_EQ(ServiceConfig::smtpHost(), "mail.example");
    // Three getters have read the file by now, yet one copy is expected: the cleaned file must not
    // be set aside again.
    const QStringList aside = QDir(DataHome::preferences()).entryList({"services.ini.bad-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(DataHome::preferences() + "/" + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    EXPECT_TRUE(ServiceConfig::setValue("smtp/user", "me"));
    EXPECT_EQ(ServiceConfig::smtpUser(), "me");
}
