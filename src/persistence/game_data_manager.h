#pragma once
#include <string>

#include "platform/component.h"
#include "platform/xml.h"

namespace varnel {

// Owns the saved game document and the two move snapshots for the whole run.
class GameDataManager : public plat::Component {
 public:
  static GameDataManager* instance();

  plat::XmlDocument GameDoc;
  int isHelpRunning = 0;
  bool PlayFromLastStatus = false;
  bool ActivingLastSession = false;
  std::string lastMoveData;
  std::string currentMoveData;

  // Sets the gem id of the cell, adding its element when the cell has none.
  void createBlockElement(int row, int col, int id);
  void createBombElement(int row, int col, int number);
  void removeBombNode(int row, int col);
  // Starts the document afresh, as for a new game.
  void newDocument();
  std::string documentText() const { return GameDoc.toText(); }

 protected:
  void awake() override;
  void onDestroy() override;
};

}  // namespace varnel
