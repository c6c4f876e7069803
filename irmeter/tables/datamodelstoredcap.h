#ifndef DATAMODELSTOREDCAP_H
#define DATAMODELSTOREDCAP_H

#include "datamodelcap.h"
#include "storedmodel.h"

// CAP records read from the tester's memory; only Date/Time shows "-".
class DataModelStoredCAP : public StoredModel<DataModelCAP>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDCAP_H
