// The JSON report of a hand-built extraction, read by Qt's parser: every
// field there, with the values of the extraction.

#include "UExtractReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one extraction by hand, turns it into JSON with ExtractReportJson and compares the parsed
// fields with the values put in. Every test starts from its own copy of the same sample and
// changes only what its case needs, so a new value in the sample has to be matched in the
// expectations. The text goes through Qt's parser before any field is looked at, which also checks
// that the report is well-formed JSON.
TExtraction Sample()
{
    TExtraction e;
    e.Width = 2295;
    e.Height = 1824;
    // The first number comes back as rotation_deg. The next two are the middle of the chart: 2295
    // / 2 = 1147.5 and 1824 / 2 = 912.
    e.Turn = {3.3, 1147.5, 912, 1200, 950};
    e.GridFound = true;
    e.GridColour = RGB(255, 0, 10);
    e.PxPerMmX = 7.874;
    e.PxPerMmY = 7.87;
    e.Layout = "3x4+1";
    e.SpeedMmPerS = 25;
    e.SpeedSource = TScaleSource::Option;
    e.GainMmPerMv = 10;
    e.GainSource = TScaleSource::Pulse;
    TPanel first;
    first.Lead = TLead::II;
    first.NameRead = true;
    first.Box = {78, 867, 609, 999};
    first.StartS = 0;
    first.EndS = 2.5;
    first.InkShare = 0.97;
    // The copy keeps lead II and the start at 0 s, so two panels claim the same lead and the
    // report has to choose between them as its source.
    TPanel rhythm = first;
    rhythm.Rhythm = true;
    rhythm.NameRead = false;
    rhythm.Box = {78, 1410, 2086, 1580};
    rhythm.EndS = 10;
    rhythm.InkShare = std::nan(""); // a share that could not be measured
    e.Panels = {first, rhythm};
    // The last point lies at 9.998 s, just short of the strip's end at 10 s, so the lead's end_s
    // shows whether it was taken from the points or from the panel.
    e.Leads[LeadIndex(TLead::II)] = {{0, 0.1}, {9.998, 0.2}};
    e.Steps = {{"decode", 12.5}, {"paper", 30.25}};
    return e;
}

// A parse error doesn't stop the test: it prints the whole text, and the object returned is then
// empty. Without an axis argument the report gets a default TAxis, the case of no axis found.
QJsonObject Report(const TExtraction& e, const std::string& chart, const TAxis& axis = {})
{
    QJsonParseError error;
    const std::string text = ExtractReportJson(e, axis, chart);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

} // namespace

TEST(ExtractReport, HoldsEveryField)
{
    const TExtraction e = Sample();
    TAxis axis;
    axis.Degrees = -47.4;
    axis.Category = TAxisCategory::Left;
    axis.Beats.resize(11);
    // The quotes have to be escaped and the Cyrillic letters kept as UTF-8 for the name to come
    // back unchanged.
    const QJsonObject r = Report(e, "scans/ЭКГ \"1\".png", axis);
    EXPECT_EQ(r["chart"].toString().toStdString(), "scans/ЭКГ \"1\".png");
    EXPECT_EQ(r["width"].toInt(), 2295);
    EXPECT_EQ(r["height"].toInt(), 1824);
    const QJsonObject grid = r["grid"].toObject();
    EXPECT_TRUE(grid["found"].toBool());
    // Red comes first, with two digits for each channel: 255, 0 and 10 give ff, 00 and 0a.
    EXPECT_EQ(grid["colour"].toString(), "#ff000a");
    EXPECT_EQ(grid["px_per_mm_x"].toDouble(), 7.874);
    EXPECT_EQ(grid["px_per_mm_y"].toDouble(), 7.87);
    EXPECT_EQ(r["rotation_deg"].toDouble(), 3.3);
    EXPECT_EQ(r["layout"].toString(), "3x4+1");
    EXPECT_EQ(r["speed"].toObject()["mm_per_s"].toDouble(), 25);
    EXPECT_EQ(r["speed"].toObject()["source"].toString(), "option");
    EXPECT_EQ(r["gain"].toObject()["mm_per_mv"].toDouble(), 10);
    EXPECT_EQ(r["gain"].toObject()["source"].toString(), "pulse");
    EXPECT_FALSE(r["gain"].toObject().contains("pulse_mm_per_mv_not_taken"));
    // A key missing from this const object reads as undefined, not null, so the field must be
    // written even without a value.
    EXPECT_TRUE(r["einthoven_residual_mv"].isNull());
    const QJsonObject a = r["axis"].toObject();
    EXPECT_EQ(a["degrees"].toDouble(), -47.4);
    EXPECT_EQ(a["category"].toString().toStdString(), "отклонение влево");
    EXPECT_EQ(a["beats"].toInt(), 11);

    const QJsonArray panels = r["panels"].toArray();
    ASSERT_EQ(panels.size(), 2);
    const QJsonObject p0 = panels[0].toObject(), p1 = panels[1].toObject();
    EXPECT_EQ(p0["lead"].toString(), "II");
    EXPECT_EQ(p0["name"].toString(), "read");
    EXPECT_EQ(p1["name"].toString(), "assumed");
    EXPECT_FALSE(p0["rhythm"].toBool());
    EXPECT_TRUE(p1["rhythm"].toBool());
    EXPECT_EQ(p0["start_s"].toDouble(), 0);
    EXPECT_EQ(p1["end_s"].toDouble(), 10);
    EXPECT_EQ(p0["ink_share"].toDouble(), 0.97);
    // JSON has no NaN, so the unmeasured share has to be written as null.
    EXPECT_TRUE(p1["ink_share"].isNull());
    const QJsonObject box = p1["box"].toObject();
    EXPECT_EQ(box["left"].toDouble(), 78);
    EXPECT_EQ(box["top"].toDouble(), 1410);
    EXPECT_EQ(box["right"].toDouble(), 2086);
    EXPECT_EQ(box["bottom"].toDouble(), 1580);
    const QJsonArray corners = p1["corners_in_chart"].toArray();
    ASSERT_EQ(corners.size(), 4);
    // Corner 2 is the box's right and bottom, turned back into chart coordinates by the
    // extraction's own Turn.
    const TPointD bottomRight = e.Turn.ToChart({2086, 1580});
    EXPECT_NEAR(corners[2].toArray()[0].toDouble(), bottomRight.X, 1e-9);
    EXPECT_NEAR(corners[2].toArray()[1].toDouble(), bottomRight.Y, 1e-9);

    const QJsonObject leads = r["leads"].toObject();
    // Leads without a single point get an entry too, with printed false, as V6 shows below.
    EXPECT_EQ(leads.size(), 12);
    const QJsonObject ii = leads["II"].toObject();
    EXPECT_TRUE(ii["printed"].toBool());
    // Both panels carry lead II; the rhythm strip is named as the source although it comes second.
    EXPECT_EQ(ii["from"].toString(), "rhythm strip");
    EXPECT_EQ(ii["end_s"].toDouble(), 9.998);
    EXPECT_FALSE(leads["V6"].toObject()["printed"].toBool());

    const QJsonArray steps = r["steps"].toArray();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].toObject()["step"].toString(), "paper");
    EXPECT_EQ(steps[1].toObject()["ms"].toDouble(), 30.25);
    // 12.5 + 30.25 = 42.75; all three are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(r["total_ms"].toDouble(), 42.75);
}

TEST(ExtractReport, ResidualMissingGridNoAxisAndAPulseNotTaken)
{
    TExtraction e = Sample();
    e.EinthovenResidualMv = 0.021;
    // GridColour keeps its value from the sample, so the null colour below follows from this flag
    // alone.
    e.GridFound = false;
    e.GainSource = TScaleSource::Default;
    e.PulseGainNotTaken = 4.04;
    // The byte FF never occurs in valid UTF-8. It comes back as the replacement character U+FFFD,
    // the bytes EF BF BD, and the report still parses.
    const QJsonObject r = Report(e, "\xFF.png");
    EXPECT_EQ(r["gain"].toObject()["source"].toString(), "default");
    EXPECT_EQ(r["gain"].toObject()["pulse_mm_per_mv_not_taken"].toDouble(), 4.04);
    EXPECT_EQ(r["einthoven_residual_mv"].toDouble(), 0.021);
    EXPECT_TRUE(r["grid"].toObject()["colour"].isNull());
    EXPECT_TRUE(r["axis"].toObject()["degrees"].isNull());
    EXPECT_EQ(r["axis"].toObject()["category"].toString().toStdString(), "не определена");
    EXPECT_EQ(r["axis"].toObject()["beats"].toInt(), 0);
    EXPECT_EQ(r["chart"].toString().toStdString(), "\xEF\xBF\xBD.png");
}

// A panel no lead could be given: its lead is null, its name "unread", and
// no lead's entry names it as its source.
TEST(ExtractReport, APanelWithoutALead)
{
    TExtraction e = Sample();
    // Lead still holds II here, so the null in the report has to come from this flag.
    e.Panels[0].Unnamed = true;
    e.Panels[0].NameRead = false;
    e.Panels[1].Rhythm = false;
    // Differs from the first panel's 0.97, so the lead's ink_share below tells which of the two
    // panels was taken.
    e.Panels[1].InkShare = 0.5;
    const QJsonObject r = Report(e, "piece.png");
    const QJsonObject p0 = r["panels"].toArray()[0].toObject();
    EXPECT_TRUE(p0["lead"].isNull());
    EXPECT_EQ(p0["name"].toString(), "unread");
    EXPECT_EQ(r["panels"].toArray()[1].toObject()["lead"].toString(), "II");
    const QJsonObject ii = r["leads"].toObject()["II"].toObject();
    EXPECT_EQ(ii["from"].toString(), "panel");
    EXPECT_EQ(ii["ink_share"].toDouble(), 0.5);
}
