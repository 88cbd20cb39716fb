#include "SaveToDBForm.h"

#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/db/Error.h>

#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace netmgr {

TSaveToDBForm::TSaveToDBForm(SaveToDBHost& main) : plat::Form(nullptr), main_(main)
{
    setObjectName("SaveToDBForm");
    setCaption("Save Change To Database");
    setBorderStyle(plat::bsDialog);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setPosition(plat::poMainFormCenter);
    setClientSize(236, 100);
    Animate1 = new plat::BusyIndicator(client());
    Animate1->setObjectName("Animate1");
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Animate1, 1);
    // The pass runs once the dialog is up (inside its modal loop); later showings do nothing.
    OnShow = [this](QObject*) { QTimer::singleShot(0, this, [this] { FormActivate(); }); };
    doCreate();
}

void TSaveToDBForm::FormActivate()
{
    if (Started)
        return;
    Started = true;
    Animate1->setActive(true);
    // What the pass frees, so that the clipboard and the list pane can forget it after the commit.
    std::vector<const CNode*> freed;
    for (const auto& node : main_.DeletedRecords())
        freed.push_back(node.get());
    std::vector<int> pictures;
    std::vector<StoredMap> maps;
    try {
        main_.ClearMapRecords();
        SaveNetworkChanges(
            main_.NetworkDatabase(), main_.TreeRecords(), main_.DeletedRecords(),
            [&pictures](int topologyID) { pictures.push_back(topologyID); },
            [this, &maps] { maps = main_.StoreTopologyWindows(); });
        Saved = true;
    } catch (const plat::db::DbError& e) {
        Error = std::string("The changes were not saved: ") + e.what() +
                ". The database is left as it was before the save; the changes are kept here to be saved again.";
    } catch (const std::exception& e) {
        Error = e.what();
    }
    if (Saved) {
        main_.ForgetRecords(freed);
        // Picture files follow the commit: those of the stored maps, and those of deleted
        // topologies once their rows are gone.
        main_.FinishStoredMaps(maps);
        for (int id : pictures) {
            for (const char* ext : {".bmp", ".jpg"}) {
                const std::string path = TopologyPicturePath(main_.TopologyFolder(), id, ext);
                if (plat::fileExists(path) && std::remove(path.c_str()) != 0)
                    plat::ShowMessage("Delete backgound picture error");
            }
        }
    }
    Animate1->setActive(false);
    Done = true;
    QTimer::singleShot(0, this, [this] { closeForm(); });
}

} // namespace netmgr
