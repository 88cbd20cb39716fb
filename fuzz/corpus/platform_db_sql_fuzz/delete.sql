Delete *  From DeviceMapRelationTab
Where MapID=:Mid