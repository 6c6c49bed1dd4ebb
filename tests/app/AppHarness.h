/*
 * Builds the main window afresh for each test and runs its commands with prepared dialog answers
 * in place of a user. A helper queues an answer and triggers the action; the command asks the
 * scripted dialogs, which record the request and hand the answer back, and errors shown on the way
 * are collected for the test to read. The modules have to be started before the application and
 * the windows are built.
 */
#pragma once
// Drives the main window without a screen: the module start-up of the
// program, a scripted dialog seam, and helpers to press buttons.

#include "TempFolder.h"
#include "UAbout.h"
#include "UApplication.h"
#include "UDialogs.h"
#include "UProduct.h"
#include "UStartup.h"
#include "UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <deque>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// Answers are used up in the order they were queued, and a nullopt in a queue stands for a
// cancelled dialog. Errors and ErrorCaptions grow together, so equal indexes belong to the same
// message; a test that wants a fresh count clears them itself.
class TScriptedDialogs final : public IDialogs {
public:
    std::deque<std::optional<TFileChoice>> OpenAnswers;
    std::deque<std::optional<TFileChoice>> SaveAnswers;
    std::vector<TFileRequest> OpenRequests;
    std::vector<TFileRequest> SaveRequests;
    std::vector<QString> Errors;
    std::vector<QString> ErrorCaptions;

    std::optional<TFileChoice> OpenFile(QWidget*, const TFileRequest& request) override
    {
        OpenRequests.push_back(request);
        return Next(OpenAnswers);
    }
    std::optional<TFileChoice> SaveFile(QWidget*, const TFileRequest& request) override
    {
        SaveRequests.push_back(request);
        return Next(SaveAnswers);
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        ErrorCaptions.push_back(caption);
        Errors.push_back(text);
    }

private:
    // An unexpected dialog marks the test as failed and then counts as cancelled, so the command
    // can still finish.
    static std::optional<TFileChoice> Next(std::deque<std::optional<TFileChoice>>& answers)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "a dialog was shown that the test did not answer";
            return std::nullopt;
        }
        // Read before pop_front, which destroys the front element.
        const bool cancelled = !answers.front().has_value();
        TFileChoice choice = cancelled ? TFileChoice{} : *answers.front();
        answers.pop_front();
        if (cancelled)
            return std::nullopt;
        return choice;
    }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartModules(nullptr);
        application = std::make_unique<TApplication>(dialogs);
        application->Title = QString::fromUtf8(Product::Name);
        formOwner = std::make_unique<TFormMain>(*application);
        form = formOwner.get();
        aboutOwner = std::make_unique<TFormAbout>(form);
        about = aboutOwner.get();
        form->SetAbout(about);
        form->resize(900, 600);
    }
    void TearDown() override
    {
        StopModules();
        // The about window was built on the main one, so it goes first.
        aboutOwner.reset();
        formOwner.reset();
    }

    // Chooses a file in the next open (or save) dialog, then runs the command.
    void Open(const std::filesystem::path& path, int filterIndex)
    {
        // Queued before the trigger, because the command asks for its answer while trigger() runs.
        // Filter indexes count from 1.
        dialogs.OpenAnswers.push_back(TFileChoice{QString::fromStdString(path.string()), filterIndex});
        form->acOpen->trigger();
    }
    void Save(const std::filesystem::path& path, int filterIndex)
    {
        dialogs.SaveAnswers.push_back(TFileChoice{QString::fromStdString(path.string()), filterIndex});
        form->acSave->trigger();
    }
    // A click flips a checkable button, so a second press releases it.
    static void Press(QToolButton* b) { b->click(); }

    // Declared first and so destroyed last, after the application and the windows that use it.
    TScriptedDialogs dialogs;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TFormMain> formOwner;
    std::unique_ptr<TFormAbout> aboutOwner;
    TFormMain* form = nullptr;
    TFormAbout* about = nullptr;
    TTempFolder dir;
};
