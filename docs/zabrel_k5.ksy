meta:
  id: zabrel_k5
  title: Zabrel-K5 housekeeping and experiment frames
  endian: le
  ks-version: '0.9'
doc: |
  The frames of Zabrel-K5 as zabrel-decode reads them, written by
  `zabrel-decode --describe kaitai` from the decoder's own tables.
  A frame of 122 bytes is a housekeeping frame (channels 0-69), any other an
  experiment frame (the four IV curves and channels 70-73), read up to
  position 89 (the decoder reads the positions a shorter frame lacks as 0;
  such a frame does not parse here). Positions count the frame's bytes
  from 1, the first byte of the destination address.
  Each calibrated channel is a value instance computed from its raw field
  in double precision, left to right, exactly as the decoder computes it.
  A TFSC temperature byte of 0 is no reading: its value is absent here, and
  the decoder keeps the record's earlier reading (0 when there is none).

  :field dest_callsign: ax25_frame.ax25_header.dest_callsign_raw.callsign_ror.callsign
  :field dest_ssid: ax25_frame.ax25_header.dest_ssid_raw.ssid
  :field src_callsign: ax25_frame.ax25_header.src_callsign_raw.callsign_ror.callsign
  :field src_ssid: ax25_frame.ax25_header.src_ssid_raw.ssid
  :field ctl: ax25_frame.ax25_header.ctl
  :field pid: ax25_frame.ax25_header.pid
  :field bootcounter attempt: ax25_frame.payload.bootcounter_attempt
  :field packet counter: ax25_frame.payload.packet_counter
  :field bootcounter success: ax25_frame.payload.bootcounter_success
  :field bus sys voltage: ax25_frame.payload.bus_sys_voltage
  :field bus dep voltage: ax25_frame.payload.bus_dep_voltage
  :field OBC temp: ax25_frame.payload.obc_temp
  :field GaAs ZpXp cur: ax25_frame.payload.gaas_zpxp_cur
  :field GaAs ZmYm cur: ax25_frame.payload.gaas_zmym_cur
  :field GaAs ZpXm cur: ax25_frame.payload.gaas_zpxm_cur
  :field GaAs ZmYp cur: ax25_frame.payload.gaas_zmyp_cur
  :field FM340 cur: ax25_frame.payload.fm340_cur
  :field MeBo Zp cur: ax25_frame.payload.mebo_zp_cur
  :field MeBo Zm cur: ax25_frame.payload.mebo_zm_cur
  :field ComBo I: ax25_frame.payload.combo_i
  :field RAP1 Rx cur: ax25_frame.payload.rap1_rx_cur
  :field RAP1 Tx cur: ax25_frame.payload.rap1_tx_cur
  :field RAP2 Rx cur: ax25_frame.payload.rap2_rx_cur
  :field RAP2 Tx cur: ax25_frame.payload.rap2_tx_cur
  :field RAP1 fwd pow: ax25_frame.payload.rap1_fwd_pow
  :field RAP2 fwd pow: ax25_frame.payload.rap2_fwd_pow
  :field RAP1 refl pow: ax25_frame.payload.rap1_refl_pow
  :field RAP2 refl pow: ax25_frame.payload.rap2_refl_pow
  :field RAP1 RSSI: ax25_frame.payload.rap1_rssi
  :field RAP2 RSSI: ax25_frame.payload.rap2_rssi
  :field RAP1 doppler V: ax25_frame.payload.rap1_doppler_v
  :field RAP2 doppler V: ax25_frame.payload.rap2_doppler_v
  :field RAP1_T: ax25_frame.payload.rap1_t
  :field RAP2_T: ax25_frame.payload.rap2_t
  :field HK+ AWSS Zm Statusbits: ax25_frame.payload.hk_plus_awss_zm_statusbits
  :field HK+ AWSS Zm Transmission Errors: ax25_frame.payload.hk_plus_awss_zm_transmission_errors
  :field HK+ AWSS Zm Suply Voltage: ax25_frame.payload.hk_plus_awss_zm_suply_voltage
  :field HK+ AWSS Zm Temperature: ax25_frame.payload.hk_plus_awss_zm_temperature
  :field HK+ AWSS Zm ADC Value Q1: ax25_frame.payload.hk_plus_awss_zm_adc_value_q1
  :field HK+ AWSS Zm ADC Value Q2: ax25_frame.payload.hk_plus_awss_zm_adc_value_q2
  :field HK+ AWSS Zm ADC Value Q3: ax25_frame.payload.hk_plus_awss_zm_adc_value_q3
  :field HK+ AWSS Zm ADC Value Q4: ax25_frame.payload.hk_plus_awss_zm_adc_value_q4
  :field HK+ AWSS Zp Statusbits: ax25_frame.payload.hk_plus_awss_zp_statusbits
  :field HK+ AWSS Zp Transmission Errors: ax25_frame.payload.hk_plus_awss_zp_transmission_errors
  :field HK+ AWSS Zp Suply Voltage: ax25_frame.payload.hk_plus_awss_zp_suply_voltage
  :field HK+ AWSS Zp Temperature: ax25_frame.payload.hk_plus_awss_zp_temperature
  :field HK+ AWSS Zp ADC Value Q1: ax25_frame.payload.hk_plus_awss_zp_adc_value_q1
  :field HK+ AWSS Zp ADC Value Q2: ax25_frame.payload.hk_plus_awss_zp_adc_value_q2
  :field HK+ AWSS Zp ADC Value Q3: ax25_frame.payload.hk_plus_awss_zp_adc_value_q3
  :field HK+ AWSS Zp ADC Value Q4: ax25_frame.payload.hk_plus_awss_zp_adc_value_q4
  :field HK+ TimeStamp Z-/Z+: ax25_frame.payload.hk_plus_timestamp_z_minus_z_plus
  :field HK- AWSS Zm Statusbits: ax25_frame.payload.hk_minus_awss_zm_statusbits
  :field HK- AWSS Zm Transmission Errors: ax25_frame.payload.hk_minus_awss_zm_transmission_errors
  :field HK- AWSS Zm Suply Voltage: ax25_frame.payload.hk_minus_awss_zm_suply_voltage
  :field HK- AWSS Zm Temperature: ax25_frame.payload.hk_minus_awss_zm_temperature
  :field HK- AWSS Zm ADC Value Q1: ax25_frame.payload.hk_minus_awss_zm_adc_value_q1
  :field HK- AWSS Zm ADC Value Q2: ax25_frame.payload.hk_minus_awss_zm_adc_value_q2
  :field HK- AWSS Zm ADC Value Q3: ax25_frame.payload.hk_minus_awss_zm_adc_value_q3
  :field HK- AWSS Zm ADC Value Q4: ax25_frame.payload.hk_minus_awss_zm_adc_value_q4
  :field HK- AWSS Zp Statusbits: ax25_frame.payload.hk_minus_awss_zp_statusbits
  :field HK- AWSS Zp Transmission Errors: ax25_frame.payload.hk_minus_awss_zp_transmission_errors
  :field HK- AWSS Zp Suply Voltage: ax25_frame.payload.hk_minus_awss_zp_suply_voltage
  :field HK- AWSS Zp Temperature: ax25_frame.payload.hk_minus_awss_zp_temperature
  :field HK- AWSS Zp ADC Value Q1: ax25_frame.payload.hk_minus_awss_zp_adc_value_q1
  :field HK- AWSS Zp ADC Value Q2: ax25_frame.payload.hk_minus_awss_zp_adc_value_q2
  :field HK- AWSS Zp ADC Value Q3: ax25_frame.payload.hk_minus_awss_zp_adc_value_q3
  :field HK- AWSS Zp ADC Value Q4: ax25_frame.payload.hk_minus_awss_zp_adc_value_q4
  :field HK- TimeStamp Z-/Z+: ax25_frame.payload.hk_minus_timestamp_z_minus_z_plus
  :field RD_Xp_V: ax25_frame.payload.rd_xp_v
  :field RD_Xm_V: ax25_frame.payload.rd_xm_v
  :field RD_Xp_I: ax25_frame.payload.rd_xp_i
  :field RD_Xm_I: ax25_frame.payload.rd_xm_i
  :field RD_Ym_V: ax25_frame.payload.rd_ym_v
  :field RD_Yp_V: ax25_frame.payload.rd_yp_v
  :field RD_Ym_I: ax25_frame.payload.rd_ym_i
  :field RD_Yp_I: ax25_frame.payload.rd_yp_i
  :field TFSC_ZpXp_T: ax25_frame.payload.tfsc_zpxp_t
  :field TFSC_ZpXm_T: ax25_frame.payload.tfsc_zpxm_t
  :field TFSC_ZmYm_T: ax25_frame.payload.tfsc_zmym_t
  :field TFSC_ZmYp_T: ax25_frame.payload.tfsc_zmyp_t
seq:
  - id: ax25_frame
    type: ax25_frame
types:
  ax25_frame:
    seq:
      - id: ax25_header
        type: ax25_header
      - id: payload
        type:
          switch-on: _root._io.size
          cases:
            122: housekeeping_frame
            _: experiment_frame
  ax25_header:
    doc: 'Positions 1-16: destination and source address, control, protocol identifier.'
    seq:
      - id: dest_callsign_raw
        type: callsign_raw
      - id: dest_ssid_raw
        type: ssid_mask
      - id: src_callsign_raw
        type: callsign_raw
      - id: src_ssid_raw
        type: ssid_mask
      - id: ctl
        type: u1
      - id: pid
        type: u1
  callsign_raw:
    seq:
      - id: callsign_ror
        process: ror(1)
        size: 6
        type: callsign
  callsign:
    seq:
      - id: callsign
        type: str
        encoding: ASCII
        size: 6
  ssid_mask:
    seq:
      - id: ssid_mask
        type: u1
    instances:
      ssid:
        value: (ssid_mask & 0x1e) >> 1
  housekeeping_frame:
    doc: 'Positions 17-122 of a housekeeping frame.'
    seq:
      - id: bootcounter_attempt
        type: u2le
        doc: 'channel 0 (bootcounter attempt), positions 17-18'
      - id: packet_counter
        type: u2le
        doc: 'channel 1 (packet counter), positions 19-20'
      - id: bootcounter_success_word
        type: u2le
        doc: 'channel 2 (bootcounter success), positions 21-22'
      - id: unread
        size: 20
        doc: 'positions 23-42, read by no channel'
      - id: bus_sys_voltage_raw
        type: u1
        doc: 'channel 3 (bus sys voltage), V, position 43'
      - id: bus_dep_voltage_raw
        type: u1
        doc: 'channel 4 (bus dep voltage), V, position 44'
      - id: obc_temp_raw
        type: u1
        doc: 'channel 5 (OBC temp), C, position 45'
      - id: gaas_zpxp_cur_raw
        type: u1
        doc: 'channel 6 (GaAs ZpXp cur), mA, position 46'
      - id: gaas_zmym_cur_raw
        type: u1
        doc: 'channel 7 (GaAs ZmYm cur), mA, position 47'
      - id: gaas_zpxm_cur_raw
        type: u1
        doc: 'channel 8 (GaAs ZpXm cur), mA, position 48'
      - id: gaas_zmyp_cur_raw
        type: u1
        doc: 'channel 9 (GaAs ZmYp cur), mA, position 49'
      - id: fm340_cur_raw
        type: b10le
        doc: 'channel 10 (FM340 cur), mA, positions 50-51'
      - id: mebo_zp_cur_raw
        type: b10le
        doc: 'channel 11 (MeBo Zp cur), mA, positions 51-52'
      - id: mebo_zm_cur_raw
        type: b10le
        doc: 'channel 12 (MeBo Zm cur), mA, positions 52-53'
      - id: combo_i_raw
        type: b10le
        doc: 'channel 13 (ComBo I), mA, positions 53-54'
      - id: rap1_rx_cur_raw
        type: b10le
        doc: 'channel 14 (RAP1 Rx cur), mA, positions 55-56'
      - id: rap1_tx_cur_raw
        type: b10le
        doc: 'channel 15 (RAP1 Tx cur), mA, positions 56-57'
      - id: rap2_rx_cur_raw
        type: b10le
        doc: 'channel 16 (RAP2 Rx cur), mA, positions 57-58'
      - id: rap2_tx_cur_raw
        type: b10le
        doc: 'channel 17 (RAP2 Tx cur), mA, positions 58-59'
      - id: rap1_fwd_pow_raw
        type: b10le
        doc: 'channel 18 (RAP1 fwd pow), mW, positions 60-61'
      - id: rap2_fwd_pow_raw
        type: b10le
        doc: 'channel 19 (RAP2 fwd pow), mW, positions 61-62'
      - id: rap1_refl_pow_raw
        type: b10le
        doc: 'channel 20 (RAP1 refl pow), mW, positions 62-63'
      - id: rap2_refl_pow_raw
        type: b10le
        doc: 'channel 21 (RAP2 refl pow), mW, positions 63-64'
      - id: rap1_rssi_raw
        type: b10le
        doc: 'channel 22 (RAP1 RSSI), mV, positions 65-66'
      - id: rap2_rssi_raw
        type: b10le
        doc: 'channel 23 (RAP2 RSSI), mV, positions 66-67'
      - id: rap1_doppler_v_raw
        type: b10le
        doc: 'channel 24 (RAP1 doppler V), mV, positions 67-68'
      - id: rap2_doppler_v_raw
        type: b10le
        doc: 'channel 25 (RAP2 doppler V), mV, positions 68-69'
      - id: rap1_t_raw
        type: b10le
        doc: 'channel 26 (RAP1_T), C, positions 70-71'
      - id: rap2_t_raw
        type: b10le
        doc: 'channel 27 (RAP2_T), C, positions 71-72'
      - id: spare_bits_72
        type: b4le
        doc: 'the top bits of position 72, read by no channel'
      - id: hk_plus_awss_zm_statusbits
        type: u1
        doc: 'channel 28 (HK+ AWSS Zm Statusbits), position 73'
      - id: hk_plus_awss_zm_transmission_errors
        type: u1
        doc: 'channel 29 (HK+ AWSS Zm Transmission Errors), position 74'
      - id: hk_plus_awss_zm_suply_voltage
        type: u1
        doc: 'channel 30 (HK+ AWSS Zm Suply Voltage), position 75'
      - id: hk_plus_awss_zm_temperature
        type: u1
        doc: 'channel 31 (HK+ AWSS Zm Temperature), position 76'
      - id: hk_plus_awss_zm_adc_value_q1
        type: b12be
        doc: 'channel 32 (HK+ AWSS Zm ADC Value Q1), positions 77-78'
      - id: hk_plus_awss_zm_adc_value_q2
        type: b12be
        doc: 'channel 33 (HK+ AWSS Zm ADC Value Q2), positions 78-79'
      - id: hk_plus_awss_zm_adc_value_q3
        type: b12be
        doc: 'channel 34 (HK+ AWSS Zm ADC Value Q3), positions 80-81'
      - id: hk_plus_awss_zm_adc_value_q4
        type: b12be
        doc: 'channel 35 (HK+ AWSS Zm ADC Value Q4), positions 81-82'
      - id: hk_plus_awss_zp_statusbits
        type: u1
        doc: 'channel 36 (HK+ AWSS Zp Statusbits), position 83'
      - id: hk_plus_awss_zp_transmission_errors
        type: u1
        doc: 'channel 37 (HK+ AWSS Zp Transmission Errors), position 84'
      - id: hk_plus_awss_zp_suply_voltage
        type: u1
        doc: 'channel 38 (HK+ AWSS Zp Suply Voltage), position 85'
      - id: hk_plus_awss_zp_temperature
        type: u1
        doc: 'channel 39 (HK+ AWSS Zp Temperature), position 86'
      - id: hk_plus_awss_zp_adc_value_q1
        type: b12be
        doc: 'channel 40 (HK+ AWSS Zp ADC Value Q1), positions 87-88'
      - id: hk_plus_awss_zp_adc_value_q2
        type: b12be
        doc: 'channel 41 (HK+ AWSS Zp ADC Value Q2), positions 88-89'
      - id: hk_plus_awss_zp_adc_value_q3
        type: b12be
        doc: 'channel 42 (HK+ AWSS Zp ADC Value Q3), positions 90-91'
      - id: hk_plus_awss_zp_adc_value_q4
        type: b12be
        doc: 'channel 43 (HK+ AWSS Zp ADC Value Q4), positions 91-92'
      - id: hk_plus_timestamp_z_minus_z_plus
        type: u1
        doc: 'channel 44 (HK+ TimeStamp Z-/Z+), position 93'
      - id: hk_minus_awss_zm_statusbits
        type: u1
        doc: 'channel 45 (HK- AWSS Zm Statusbits), position 94'
      - id: hk_minus_awss_zm_transmission_errors
        type: u1
        doc: 'channel 46 (HK- AWSS Zm Transmission Errors), position 95'
      - id: hk_minus_awss_zm_suply_voltage
        type: u1
        doc: 'channel 47 (HK- AWSS Zm Suply Voltage), position 96'
      - id: hk_minus_awss_zm_temperature
        type: u1
        doc: 'channel 48 (HK- AWSS Zm Temperature), position 97'
      - id: hk_minus_awss_zm_adc_value_q1
        type: b12be
        doc: 'channel 49 (HK- AWSS Zm ADC Value Q1), positions 98-99'
      - id: hk_minus_awss_zm_adc_value_q2
        type: b12be
        doc: 'channel 50 (HK- AWSS Zm ADC Value Q2), positions 99-100'
      - id: hk_minus_awss_zm_adc_value_q3
        type: b12be
        doc: 'channel 51 (HK- AWSS Zm ADC Value Q3), positions 101-102'
      - id: hk_minus_awss_zm_adc_value_q4
        type: b12be
        doc: 'channel 52 (HK- AWSS Zm ADC Value Q4), positions 102-103'
      - id: hk_minus_awss_zp_statusbits
        type: u1
        doc: 'channel 53 (HK- AWSS Zp Statusbits), position 104'
      - id: hk_minus_awss_zp_transmission_errors
        type: u1
        doc: 'channel 54 (HK- AWSS Zp Transmission Errors), position 105'
      - id: hk_minus_awss_zp_suply_voltage
        type: u1
        doc: 'channel 55 (HK- AWSS Zp Suply Voltage), position 106'
      - id: hk_minus_awss_zp_temperature
        type: u1
        doc: 'channel 56 (HK- AWSS Zp Temperature), position 107'
      - id: hk_minus_awss_zp_adc_value_q1
        type: b12be
        doc: 'channel 57 (HK- AWSS Zp ADC Value Q1), positions 108-109'
      - id: hk_minus_awss_zp_adc_value_q2
        type: b12be
        doc: 'channel 58 (HK- AWSS Zp ADC Value Q2), positions 109-110'
      - id: hk_minus_awss_zp_adc_value_q3
        type: b12be
        doc: 'channel 59 (HK- AWSS Zp ADC Value Q3), positions 111-112'
      - id: hk_minus_awss_zp_adc_value_q4
        type: b12be
        doc: 'channel 60 (HK- AWSS Zp ADC Value Q4), positions 112-113'
      - id: hk_minus_timestamp_z_minus_z_plus
        type: u1
        doc: 'channel 61 (HK- TimeStamp Z-/Z+), position 114'
      - id: rd_xp_v
        type: u1
        doc: 'channel 62 (RD_Xp_V), mV, position 115'
      - id: rd_xm_v
        type: u1
        doc: 'channel 63 (RD_Xm_V), mV, position 116'
      - id: rd_xp_i
        type: u1
        doc: 'channel 64 (RD_Xp_I), mA, position 117'
      - id: rd_xm_i
        type: u1
        doc: 'channel 65 (RD_Xm_I), mA, position 118'
      - id: rd_ym_v
        type: u1
        doc: 'channel 66 (RD_Ym_V), mV, position 119'
      - id: rd_yp_v
        type: u1
        doc: 'channel 67 (RD_Yp_V), mV, position 120'
      - id: rd_ym_i
        type: u1
        doc: 'channel 68 (RD_Ym_I), mA, position 121'
      - id: rd_yp_i
        type: u1
        doc: 'channel 69 (RD_Yp_I), mA, position 122'
    instances:
      bootcounter_success_raw:
        value: bootcounter_success_word & 0x3ffc
        doc: 'bits 2-13 of the word, as the decoder masks them'
      bootcounter_success:
        value: bootcounter_success_raw / 4.0
        doc: 'channel 2 (bootcounter success)'
      bus_sys_voltage:
        value: bus_sys_voltage_raw * 0.049
        doc: 'channel 3 (bus sys voltage), V'
      bus_dep_voltage:
        value: bus_dep_voltage_raw * 0.049
        doc: 'channel 4 (bus dep voltage), V'
      obc_temp:
        value: obc_temp_raw * 0.685 - 55.0
        doc: 'channel 5 (OBC temp), C'
      gaas_zpxp_cur:
        value: gaas_zpxp_cur_raw * 1.953
        doc: 'channel 6 (GaAs ZpXp cur), mA'
      gaas_zmym_cur:
        value: gaas_zmym_cur_raw * 1.953
        doc: 'channel 7 (GaAs ZmYm cur), mA'
      gaas_zpxm_cur:
        value: gaas_zpxm_cur_raw * 1.953
        doc: 'channel 8 (GaAs ZpXm cur), mA'
      gaas_zmyp_cur:
        value: gaas_zmyp_cur_raw * 1.953
        doc: 'channel 9 (GaAs ZmYp cur), mA'
      fm340_cur:
        value: 0.395 * fm340_cur_raw
        doc: 'channel 10 (FM340 cur), mA'
      mebo_zp_cur:
        value: 0.395 * mebo_zp_cur_raw
        doc: 'channel 11 (MeBo Zp cur), mA'
      mebo_zm_cur:
        value: 0.395 * mebo_zm_cur_raw
        doc: 'channel 12 (MeBo Zm cur), mA'
      combo_i:
        value: 0.395 * combo_i_raw
        doc: 'channel 13 (ComBo I), mA'
      rap1_rx_cur:
        value: 0.395 * rap1_rx_cur_raw
        doc: 'channel 14 (RAP1 Rx cur), mA'
      rap1_tx_cur:
        value: 0.395 * rap1_tx_cur_raw
        doc: 'channel 15 (RAP1 Tx cur), mA'
      rap2_rx_cur:
        value: 0.395 * rap2_rx_cur_raw
        doc: 'channel 16 (RAP2 Rx cur), mA'
      rap2_tx_cur:
        value: 0.395 * rap2_tx_cur_raw
        doc: 'channel 17 (RAP2 Tx cur), mA'
      rap1_fwd_pow:
        value: 0.000478 * rap1_fwd_pow_raw * rap1_fwd_pow_raw
        doc: 'channel 18 (RAP1 fwd pow), mW'
      rap2_fwd_pow:
        value: 0.000478 * rap2_fwd_pow_raw * rap2_fwd_pow_raw
        doc: 'channel 19 (RAP2 fwd pow), mW'
      rap1_refl_pow:
        value: 0.000478 * rap1_refl_pow_raw * rap1_refl_pow_raw
        doc: 'channel 20 (RAP1 refl pow), mW'
      rap2_refl_pow:
        value: 0.000478 * rap2_refl_pow_raw * rap2_refl_pow_raw
        doc: 'channel 21 (RAP2 refl pow), mW'
      rap1_rssi:
        value: rap1_rssi_raw * 3.23
        doc: 'channel 22 (RAP1 RSSI), mV'
      rap2_rssi:
        value: rap2_rssi_raw * 3.23
        doc: 'channel 23 (RAP2 RSSI), mV'
      rap1_doppler_v:
        value: rap1_doppler_v_raw * 3.23
        doc: 'channel 24 (RAP1 doppler V), mV'
      rap2_doppler_v:
        value: rap2_doppler_v_raw * 3.23
        doc: 'channel 25 (RAP2 doppler V), mV'
      rap1_t:
        value: 0.213 * rap1_t_raw - 68.1
        doc: 'channel 26 (RAP1_T), C'
      rap2_t:
        value: 0.213 * rap2_t_raw - 68.1
        doc: 'channel 27 (RAP2_T), C'
  experiment_frame:
    doc: 'Positions 17-89 of an experiment frame.'
    seq:
      - id: unread
        size: 5
        doc: 'positions 17-21, read by no channel'
      - id: curves
        type: iv_curve
        repeat: expr
        repeat-expr: 4
        doc: 'the IV curves of the panels ZpXp, ZpXm, ZmYm, ZmYp, positions 22-85'
      - id: tfsc_zpxp_t_raw
        type: u1
        doc: 'channel 70 (TFSC_ZpXp_T), C, position 86, 0 when there is no reading'
      - id: tfsc_zpxm_t_raw
        type: u1
        doc: 'channel 71 (TFSC_ZpXm_T), C, position 87, 0 when there is no reading'
      - id: tfsc_zmym_t_raw
        type: u1
        doc: 'channel 72 (TFSC_ZmYm_T), C, position 88, 0 when there is no reading'
      - id: tfsc_zmyp_t_raw
        type: u1
        doc: 'channel 73 (TFSC_ZmYp_T), C, position 89, 0 when there is no reading'
    instances:
      tfsc_zpxp_t:
        value: tfsc_zpxp_t_raw * 1.389 - 235.0
        if: tfsc_zpxp_t_raw != 0
        doc: 'channel 70 (TFSC_ZpXp_T), C'
      tfsc_zpxm_t:
        value: tfsc_zpxm_t_raw * 1.492 - 235.0
        if: tfsc_zpxm_t_raw != 0
        doc: 'channel 71 (TFSC_ZpXm_T), C'
      tfsc_zmym_t:
        value: tfsc_zmym_t_raw * 1.445 - 235.0
        if: tfsc_zmym_t_raw != 0
        doc: 'channel 72 (TFSC_ZmYm_T), C'
      tfsc_zmyp_t:
        value: tfsc_zmyp_t_raw * 1.445 - 235.0
        if: tfsc_zmyp_t_raw != 0
        doc: 'channel 73 (TFSC_ZmYp_T), C'
  iv_curve:
    seq:
      - id: points
        type: iv_point
        repeat: expr
        repeat-expr: 8
  iv_point:
    seq:
      - id: current_raw
        type: u1
      - id: voltage_raw
        type: u1
    instances:
      current:
        value: current_raw * 4
        doc: 'microampere'
      voltage:
        value: voltage_raw * 8
        doc: 'millivolt'
