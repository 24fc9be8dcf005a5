// Registrations with the services are settings: environment, then the
// services.ini file of the data home, then empty (hosts: their defaults).

#include "TempHome.h"

#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(ServiceConfig, EmptyByDefaultThenFileThenEnvironment)
{
    TempHome home;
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
