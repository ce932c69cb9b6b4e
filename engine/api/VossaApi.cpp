// The exported C interface of the engine; filled as the engine lands.
