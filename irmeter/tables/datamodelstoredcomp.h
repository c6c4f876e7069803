#ifndef DATAMODELSTOREDCOMP_H
#define DATAMODELSTOREDCOMP_H

#include "datamodelcomp.h"
#include "storedmodel.h"

// COMP records read from the tester's memory; only Date/Time shows "-".
class DataModelStoredCOMP : public StoredModel<DataModelCOMP>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDCOMP_H
