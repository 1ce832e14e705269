// The sensor panel of one kind, its modbus dialog open.
SensorScene { kind: 3; dialog: "modbus"; shotName: "panels_sensor_modbus_dialog" }
