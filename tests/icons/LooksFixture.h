// Writing throwaway icon sets and emoticon schemes for the tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using FileMap = std::map<QString, QByteArray>;  // name inside the package -> contents

QByteArray SolidPng(QColor colour, int size = 16);
QByteArray SolidImage(QColor colour, const char* format, int size = 16);
// An icon file holding one solid picture per size.
QByteArray SolidIco(QColor colour, std::initializer_list<int> sizes);
QColor CentreColour(const QImage& image);

class LooksFixture : public testing::Test {
 protected:
  QString Root() const { return dir_.path(); }
  // Writes the files under Root()/relativeFolder; returns that folder.
  QString WriteFolder(const QString& relativeFolder, const FileMap& files) const;
  // Writes a zip archive at Root()/relativePath with those entries; returns its path.
  QString WriteZip(const QString& relativePath, const FileMap& files) const;

 private:
  QTemporaryDir dir_;
};
