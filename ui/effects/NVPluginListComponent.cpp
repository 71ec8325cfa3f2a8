/*
 * Lists the known plug-ins and lets the user manage and rescan them from an options menu. Rows are
 * drawn straight from the shared KnownPluginList, which this component listens to, so any change
 * to it, here or elsewhere, refreshes the box. Menu choices run in optionsMenuCallback; a scan
 * goes through a one-shot timer so it starts after the menu closes, then asks for folders, stores
 * them in the settings file and tests each found file with an NVPluginScanner, showing progress in
 * a modal window. Dropped files are scanned without asking, and failures from either path are kept
 * and reported.
 */
#include "ui/effects/NVPluginListComponent.h"

#include "engine/NVDialogHost.h"
#include "sound/NVSoundEngineFactory.h"

NVPluginListComponent::NVPluginListComponent(juce::KnownPluginList& knownList, const juce::File& crashProtectionFile,
                                             juce::PropertiesFile* settingsFile)
    : list(knownList)
    , crashFile(crashProtectionFile)
    , settings(settingsFile)
{
    // Registers every format the framework builds in; the scan menu ids are taken from their
    // indices.
    formats.addDefaultFormats();
    setName("NVPluginListComponent");
    listBox.setName("pluginList");
    listBox.setMultipleSelectionEnabled(true);
    listBox.setRowHeight(22);
    addAndMakeVisible(listBox);
    optionsButton.setName("Options");
    optionsButton.setTriggeredOnMouseDown(true);
    optionsButton.addListener(this);
    addAndMakeVisible(optionsButton);
    // The destructor removes this listener again.
    list.addChangeListener(this);
    setSize(664, 458);
}

NVPluginListComponent::~NVPluginListComponent()
{
    list.removeChangeListener(this);
}

juce::String NVPluginListComponent::describeType(const juce::PluginDescription& d)
{
    // For example "LV2 effect - 1 in / 2 outs", followed by the maker, version and category when
    // they are set.
    juce::String text = d.pluginFormatName + (d.isInstrument ? " instrument" : " effect") + " - "
                        + juce::String(d.numInputChannels) + (d.numInputChannels == 1 ? " in" : " ins") + " / "
                        + juce::String(d.numOutputChannels) + (d.numOutputChannels == 1 ? " out" : " outs");
    if (d.manufacturerName.isNotEmpty())
        text << " - " << d.manufacturerName;
    if (d.version.isNotEmpty())
        text << " - " << d.version;
    if (d.category.isNotEmpty())
        text << " - category: '" << d.category << "'";
    return text;
}

void NVPluginListComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void NVPluginListComponent::resized()
{
    listBox.setBounds(32, 40, 600, 336);
    optionsButton.setBounds(32, 392, 96, 24);
}

int NVPluginListComponent::getNumRows()
{
    return list.getNumTypes();
}

void NVPluginListComponent::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A copy of the types is taken on each paint; a row outside it draws nothing.
    const auto types = list.getTypes();
    if (!juce::isPositiveAndBelow(row, types.size()))
        return;
    const auto& type = types.getReference(row);
    if (selected)
        g.fillAll(findColour(juce::TextEditor::highlightColourId));

    // The name is bold at 70% of the row height and the dimmed description starts just after it at
    // 60%: with 22-pixel rows the fonts are 15.4 and 13.2.
    const juce::Font nameFont((float) height * 0.7f, juce::Font::bold);
    const int nameWidth = nameFont.getStringWidth(type.name) + 10;
    g.setColour(findColour(juce::ListBox::textColourId));
    g.setFont(nameFont);
    g.drawFittedText(type.name, 5, 0, nameWidth, height, juce::Justification::centredLeft, 1, 1.0f);
    g.setColour(findColour(juce::ListBox::textColourId).withMultipliedAlpha(0.6f));
    g.setFont(juce::Font((float) height * 0.6f));
    g.drawFittedText(describeType(type), 5 + nameWidth, 0, width - nameWidth - 10, height,
                     juce::Justification::centredLeft, 1, 1.0f);
}

void NVPluginListComponent::deleteKeyPressed(int row)
{
    const auto types = list.getTypes();
    // The row is mapped to its description through a fresh copy and removed from the list, whose
    // change message then refreshes the box.
    if (juce::isPositiveAndBelow(row, types.size()))
        list.removeType(types.getReference(row));
}

void NVPluginListComponent::changeListenerCallback(juce::ChangeBroadcaster*)
{
    listBox.updateContent();
    listBox.repaint();
}

// Row numbers match the list's order, since the box draws rows straight from it.
juce::Array<juce::PluginDescription> NVPluginListComponent::selectedTypes() const
{
    juce::Array<juce::PluginDescription> selected;
    const auto types = list.getTypes();
    for (int row = 0; row < types.size(); ++row)
        if (listBox.isRowSelected(row))
            selected.add(types.getReference(row));
    return selected;
}

juce::PopupMenu NVPluginListComponent::createOptionsMenu()
{
    // Removing and showing a folder are disabled while nothing is selected.
    const bool anySelected = listBox.getNumSelectedRows() > 0;
    juce::PopupMenu menu;
    menu.addItem(clearListId, "Clear list");
    menu.addItem(removeSelectedId, "Remove selected plugin from list", anySelected);
    menu.addItem(showFolderId, "Show folder containing selected plugin", anySelected);
    menu.addItem(removeMissingId, "Remove any plugins whose files no longer exist");
    menu.addSeparator();
    menu.addItem(sortAlphabeticallyId, "Sort alphabetically");
    menu.addItem(sortByCategoryId, "Sort by category");
    menu.addItem(sortByManufacturerId, "Sort by manufacturer");
    menu.addSeparator();
    // Scan items get the id firstScanId plus the format's index, and appear only for formats that
    // can scan.
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (auto* format = formats.getFormat(i); format->canScanForPlugins())
            menu.addItem(firstScanId + i, "Scan for new or updated " + format->getName() + " plugins...");
    return menu;
}

void NVPluginListComponent::buttonClicked(juce::Button* button)
{
    if (button != &optionsButton)
        return;
    // The menu is asynchronous, so the callback checks that the component still exists before
    // using it.
    juce::Component::SafePointer<NVPluginListComponent> self(this);
    createOptionsMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&optionsButton),
                                      [self](int result)
                                      {
                                          if (self != nullptr)
                                              self->optionsMenuCallback(result);
                                      });
}

void NVPluginListComponent::optionsMenuCallback(int result)
{
    switch (result)
    {
        // 0 is the result when the menu closes without a choice.
        case 0:
            break;
        case clearListId:
            list.clear();
            break;
        case removeSelectedId:
            for (const auto& type : selectedTypes())
                list.removeType(type);
            break;
        case showFolderId:
            // Only the first selected plug-in's folder is opened, and only when its identifier is
            // an absolute path that exists.
            if (const auto selected = selectedTypes(); !selected.isEmpty())
                if (const juce::File file(selected.getReference(0).fileOrIdentifier);
                    juce::File::isAbsolutePath(selected.getReference(0).fileOrIdentifier) && file.exists())
                    file.getParentDirectory().startAsProcess();
            break;
        case removeMissingId:
        {
            const auto types = list.getTypes();
            // A copy is walked backwards while types are removed from the real list; each type is
            // checked only by the format whose name it carries.
            for (int i = types.size(); --i >= 0;)
                for (auto* format : formats.getFormats())
                    if (format->getName() == types.getReference(i).pluginFormatName
                        && !format->doesPluginStillExist(types.getReference(i)))
                        list.removeType(types.getReference(i));
            break;
        }
        case sortAlphabeticallyId:
            list.sort(juce::KnownPluginList::sortAlphabetically, true);
            break;
        case sortByCategoryId:
            list.sort(juce::KnownPluginList::sortByCategory, true);
            break;
        case sortByManufacturerId:
            list.sort(juce::KnownPluginList::sortByManufacturer, true);
            break;
        default:
            // Any other result is a scan id; one that maps to no format is ignored.
            if (juce::isPositiveAndBelow(result - firstScanId, formats.getNumFormats()))
            {
                // Scanning starts once the menu has closed.
                formatToScan = result - firstScanId;
                // formatToScan is read by the timer when it fires.
                startTimer(1);
            }
            break;
    }
}

void NVPluginListComponent::timerCallback()
{
    // Stopped first so that the scan, which runs the message loop, cannot fire this timer again.
    stopTimer();
    scanFormat(formatToScan);
}

juce::FileSearchPath NVPluginListComponent::getFoldersToOffer(const juce::AudioPluginFormat& format) const
{
    if (settings != nullptr)
    {
        // Folders stored from an earlier scan of this format win over the defaults.
        const auto stored = settings->getValue(scanPathKey(format.getName()));
        if (stored.isNotEmpty())
            return juce::FileSearchPath(stored);
    }
    // Otherwise the format's default places plus NVPluginScanner's standard folders, with
    // duplicates and folders inside others removed.
    auto folders = const_cast<juce::AudioPluginFormat&>(format).getDefaultLocationsToSearch();
    folders.addPath(NVPluginScanner::standardFolders(format.getName()));
    folders.removeRedundantPaths();
    return folders;
}

std::optional<juce::FileSearchPath> NVPluginListComponent::askForFolders(const juce::String& formatName,
                                                                         const juce::FileSearchPath& offered)
{
    // A chooseFolders function, when set, replaces the dialog.
    if (chooseFolders)
        return chooseFolders(formatName, offered);
    juce::AlertWindow window("Select folders to scan...", {}, juce::MessageBoxIconType::NoIcon);
    juce::FileSearchPathListComponent pathList;
    pathList.setPath(offered);
    pathList.setSize(500, 300);
    window.addCustomComponent(&pathList);
    window.addButton("Scan", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The dialog blocks in its own modal loop; Cancel or Escape returns 0 and aborts the scan.
    if (window.runModalLoop() == 0)
        return std::nullopt;
    return pathList.getPath();
}

std::unique_ptr<NVPluginScanner> NVPluginListComponent::makeScanner()
{
    auto scanner = std::make_unique<NVPluginScanner>(list, crashFile);
    if (!scannerCommand.isEmpty())
        scanner->setScannerCommand(scannerCommand);
    return scanner;
}

bool NVPluginListComponent::scanFormat(int formatIndex)
{
    auto* format = formats.getFormat(formatIndex);
    if (format == nullptr)
        return false;
    const auto folders = askForFolders(format->getName(), getFoldersToOffer(*format));
    if (!folders.has_value())
        return false;
    // The chosen folders are stored before scanning, to be offered next time for this format.
    if (settings != nullptr)
    {
        settings->setValue(scanPathKey(format->getName()), folders->toString());
        settings->saveIfNeeded();
    }

    // The progress bar reads this variable by reference; it outlives the window, which is reset
    // below.
    double progress = 0.0;
    std::unique_ptr<juce::AlertWindow> window;
    if (showsScanWindow)
    {
        window = std::make_unique<juce::AlertWindow>(
            "Scanning for plugins...", "Searching for all possible plugin files...", juce::MessageBoxIconType::NoIcon);
        window->addProgressBarComponent(progress);
        window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
        window->enterModalState();
    }
    // The scan runs on the message thread, so it hands the loop short slices to repaint and to
    // take the Cancel click.
    auto letRun = [](int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); };
    // Cancel ends the window's modal state; without a window the scan cannot be cancelled.
    auto cancelled = [&] { return window != nullptr && !window->isCurrentlyModal(); };
    letRun(300);

    auto scanner = makeScanner();
    const auto files = scanner->findFiles(*format, *folders); // without the Mirelo and Tolvane paths
    for (int i = 0; i < files.size() && !cancelled(); ++i)
    {
        if (window != nullptr)
            window->setMessage("Testing:\n\n" + files[i]);
        letRun(20);
        scanner->scanFile(*format, files[i], *folders);
        // Set after each file: with 4 files it goes 0.25, 0.5, 0.75, 1.0.
        progress = (double) (i + 1) / (double) files.size();
    }
    // Reached after a cancelled scan as well, so the list is told the scan is over either way.
    list.scanFinished();
    if (window != nullptr && window->isCurrentlyModal())
        window->exitModalState(0);
    window.reset();

    // Files that failed and files that crashed the scanner are reported together.
    auto failures = scanner->getFailedFiles();
    failures.addArray(scanner->getCrashedFiles());
    reportFailures(failures);
    return true;
}

void NVPluginListComponent::filesDropped(const juce::StringArray& files, int, int)
{
    auto scanner = makeScanner();
    for (const auto& path : files)
    {
        const juce::File file(path);
        auto* format = [&]() -> juce::AudioPluginFormat*
        {
            for (auto* f : formats.getFormats())
                if (f->getName() == NVSoundEngineFactory::formatNameForFile(file))
                    return f;
            return nullptr;
        }();
        if (format == nullptr)
            continue;
        // The file's own folder is the search path handed to the scanner.
        const juce::FileSearchPath folder(file.getParentDirectory().getFullPathName());
        if (format->getName() == "LV2")
        {
            // An LV2 bundle is resolved to plug-in URIs, and only those the format also finds in
            // that folder are scanned.
            const auto known = format->searchPathsForPlugins(folder, false, false);
            for (const auto& uri : NVPluginScanner::lv2UrisInBundle(file))
                if (known.contains(uri))
                    scanner->scanFile(*format, uri, folder);
        }
        else
            scanner->scanFile(*format, path, folder);
    }
    list.scanFinished();
    auto failures = scanner->getFailedFiles();
    failures.addArray(scanner->getCrashedFiles());
    reportFailures(failures);
}

void NVPluginListComponent::reportFailures(const juce::StringArray& files)
{
    // Kept even when empty, so lastFailures always holds the latest result.
    lastFailures = files;
    if (files.isEmpty())
        return;
    juce::StringArray names;
    for (const auto& f : files)
        names.add(juce::File::createFileWithoutCheckingPath(f).getFileName());
    const auto text = "Note that the following files appeared to be plugin files, but failed to load correctly:\n\n"
                      + names.joinIntoString(", ");
    // Through the dialog host when one is set, else an asynchronous framework message box.
    if (dialogs != nullptr)
        dialogs->showMessageBox(NVDialogHost::Icon::info, "Scan complete", text, { "OK" });
    else
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Scan complete", text);
}
