// placeholder so the util layer has a translation unit
